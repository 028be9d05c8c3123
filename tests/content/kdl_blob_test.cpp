/*
 * Encodes a parsed tree to bytes and back, then checks that damaged bytes are refused.
 */
#include <gtest/gtest.h>

#include "content/kdl/blob.hpp"

TEST(KdlBlob, RoundTripsTreesAndRejectsDamage) {
  kdl::Document d = kdl::parse("(t)a 1 \"two\" #false #null k=(u)3 { b { c 4.5 } }\nd");
  ASSERT_TRUE(d.errors.empty());
  std::string blob = kdl::encodeNodes(d.output);
  EXPECT_EQ(kdl::decodeNodes(blob), d.output);
  // Tries every shorter length, including empty, so no cut passes as a smaller tree.
  for (size_t cut = 0; cut < blob.size(); ++cut)
    EXPECT_THROW(kdl::decodeNodes(std::string_view(blob).substr(0, cut)), std::runtime_error) << cut;
  EXPECT_THROW(kdl::decodeNodes(blob + "x"), std::runtime_error);
}
