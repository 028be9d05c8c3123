/*
 * Turns a message from the page into a host action and a CommandResult. handleBridgeMessage checks
 * the key before it looks at the command name, then runCommand checks the arguments and picks the
 * command by exact name. Refusals travel back as error text, and effects on the window or system
 * go through HostServices.
 */
#include "commands.hpp"

#include "link_check.hpp"

namespace jamboree::host {
namespace {

// Compares every byte whatever the first difference, so timing tells nothing about the key.
bool sameKey(std::string_view given, std::string_view expected) {
  // Equal sizes let the loop index both strings. An empty expected key matches nothing, not even
  // an empty given one.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char difference = 0;
  // XOR leaves set bits where two bytes differ, and OR keeps them, so one mismatch anywhere makes
  // the result nonzero.
  for (std::size_t i = 0; i < given.size(); ++i)
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return difference == 0;
}

std::string describe(const nlohmann::json& value) {
  std::string dumped = value.dump();
  if (dumped.size() > 40) dumped = dumped.substr(0, 37) + "...";
  return std::string(value.type_name()) + " `" + dumped + "`";
}

CommandResult openLink(const nlohmann::json& args, HostServices& services) {
  const auto url = args.find("url");
  // A null url counts as missing; other types that are not strings get the type error below.
  if (url == args.end() || url->is_null())
    return CommandResult::failure("invalid args `url` for command `open_link`: command open_link missing required key url");
  if (!url->is_string())
    return CommandResult::failure("invalid args `url` for command `open_link`: invalid type: " + describe(*url) +
                                  ", expected a string");
  const std::string& text = url->get_ref<const std::string&>();
  // The link check comes before the opener, so a refused address starts no process.
  if (!isInviteLink(text)) return CommandResult::failure(std::string(kNotAnInvite));
  std::string error = services.startLinkOpener(text);
  if (!error.empty()) return CommandResult::failure(std::move(error));
  return CommandResult::success();
}

CommandResult diagnostics(HostServices& services) {
  nlohmann::json rows = nlohmann::json::array();
  // Each row becomes a two-element array, such as ["OS", "linux x86_64"], and the order of the
  // rows is kept.
  for (const auto& [label, value] : services.diagnostics()) rows.push_back({label, value});
  return CommandResult::success(std::move(rows));
}

}  // namespace

CommandResult runCommand(std::string_view command, const nlohmann::json& args, HostServices& services) {
  if (!args.is_object())
    return CommandResult::failure("invalid args for command `" + std::string(command) +
                                  "`: expected a record of named arguments, got " + describe(args));
  if (command == "quit") {
    services.quit();
    return CommandResult::success();
  }
  if (command == "open_link") return openLink(args, services);
  if (command == "diagnostics") return diagnostics(services);
  return CommandResult::failure("unknown command `" + std::string(command) + "`");
}

CommandResult handleBridgeMessage(const nlohmann::json& message, std::string_view launchKey, HostServices& services) {
  if (!message.is_object()) return CommandResult::failure(std::string(kRefusedKey));
  const auto key = message.find("key");
  // The type test must precede get_ref, which throws on a value that is not a string. Missing,
  // mistyped and wrong keys share one answer.
  if (key == message.end() || !key->is_string() || !sameKey(key->get_ref<const std::string&>(), launchKey))
    return CommandResult::failure(std::string(kRefusedKey));
  const auto command = message.find("command");
  if (command == message.end() || !command->is_string())
    return CommandResult::failure("refused: a call names no command");
  const auto args = message.find("args");
  // Absent or null args become an empty record, so a bare "quit" passes runCommand's object check.
  const nlohmann::json noArgs = nlohmann::json::object();
  return runCommand(command->get_ref<const std::string&>(),
                    args == message.end() || args->is_null() ? noArgs : *args, services);
}

}  // namespace jamboree::host
