// A compact binary form of parsed node trees, so that documents parsed at
// build time can be compiled into the client and rebuilt without parsing.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kdl.hpp"

namespace kdl {

std::string encodeNodes(const std::vector<Node>& nodes);

// Throws std::runtime_error on a truncated or malformed blob.
std::vector<Node> decodeNodes(std::string_view blob);

}  // namespace kdl
