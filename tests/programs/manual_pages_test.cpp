// SPDX-License-Identifier: GPL-3.0-or-later
// The manual pages against the programs themselves: every option and every exit status that a
// program's --help tells is in its page, and the page tells of none the program does not have.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Words = std::set<std::string>;

std::string Output(const std::string& command) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  std::array<char, 4096> chunk{};
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    text.append(chunk.data(), got);
  pclose(pipe);
  return text;
}

std::string ManualPage(const std::string& name) {
  std::ifstream in(std::string(TARNWICK_MANUAL_PAGES) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page as man shows it, near enough to find words in: font changes and escapes dropped.
std::string Plain(const std::string& roff) {
  std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\\(..)"), " ");
  return text;
}

// The long options named in a text: "--grab-every", never "--" alone nor "--TEXT".
Words OptionsIn(const std::string& text) {
  Words words;
  static const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9]*(-[a-z0-9]+)*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    words.insert((*it)[2]);
  }
  return words;
}

// The lines of the page from the one that begins a section to the next section.
std::string Section(const std::string& page, const std::string& title) {
  const std::size_t start = page.find(".SH " + title + "\n");
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("\n.SH ", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The exit statuses of a page: the number that opens each entry of EXIT STATUS ("128 +
// signal" as 128).
Words StatusesOfPage(const std::string& page) {
  Words statuses;
  std::istringstream lines(Plain(Section(page, "EXIT STATUS")));
  std::string line;
  bool entry = false;
  static const std::regex number(R"(^\.B[RI]* +([0-9]+))");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (entry && std::regex_search(line, match, number)) statuses.insert(match[1]);
    entry = line.rfind(".TP", 0) == 0;
  }
  return statuses;
}

// The exit statuses a --help tells, one to a line under "Exit status:" ("128+N" as 128).
Words StatusesOfHelp(const std::string& help) {
  Words statuses;
  const std::size_t start = help.find("Exit status:\n");
  if (start == std::string::npos) return statuses;
  std::istringstream lines(help.substr(start));
  std::string line;
  static const std::regex number(R"(^  ([0-9]+))");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_search(line, match, number)) statuses.insert(match[1]);
  }
  return statuses;
}

std::string Missing(const Words& these, const Words& from) {
  std::string missing;
  for (const std::string& word : these) {
    if (!from.contains(word)) missing += " " + word;
  }
  return missing;
}

// The options a section gives an entry of its own: the line after each ".TP" or ".TQ".
Words EntriesOf(const std::string& section) {
  Words entries;
  std::istringstream lines(Plain(section));
  std::string line;
  bool entry = false;
  while (std::getline(lines, line)) {
    if (entry) {
      const Words here = OptionsIn(line);
      entries.insert(here.begin(), here.end());
    }
    entry = line.rfind(".TP", 0) == 0 || line.rfind(".TQ", 0) == 0;
  }
  return entries;
}

// The page's prose may quote other programs' options (systemctl enable --now); what it lists
// as the station's own, in its synopsis and its entries, must be the station's.
TEST(ManualPages, TheStationsPageHasEveryOptionAndExitStatusOfItsHelp) {
  const std::string help = Output(std::string(TARNWICK_STATION) + " --help");
  const std::string page = ManualPage("tarnwick.1");
  ASSERT_NE(help.find("usage: tarnwick"), std::string::npos) << help;
  ASSERT_FALSE(page.empty());

  const Words helpOptions = OptionsIn(help);
  const Words entries = EntriesOf(Section(page, "OPTIONS"));
  Words listed = OptionsIn(Plain(Section(page, "SYNOPSIS")));
  listed.insert(entries.begin(), entries.end());
  EXPECT_EQ(Missing(helpOptions, entries), "")
      << "in --help, with no entry under OPTIONS in tarnwick.1";
  EXPECT_EQ(Missing(helpOptions, listed), "") << "in --help, not in tarnwick.1's synopsis";
  EXPECT_EQ(Missing(listed, helpOptions), "") << "in tarnwick.1, not in --help";

  const Words helpStatuses = StatusesOfHelp(help);
  EXPECT_FALSE(helpStatuses.empty()) << help;
  EXPECT_EQ(StatusesOfPage(page), helpStatuses);
}

// The commands of tarnwick-cli, as its --help lists them: "  record IN.wav ...".
std::vector<std::string> Commands(const std::string& help) {
  std::vector<std::string> commands;
  std::istringstream lines(help);
  std::string line;
  static const std::regex command(R"(^  ([a-z]+) )");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (std::regex_search(line, match, command)) commands.push_back(match[1]);
  }
  return commands;
}

// The options a command's --help gives as its own: those of its usage lines and those that open
// a line of their own ("  --speed 1   2 Chars/min"), not those its prose quotes ("as `send
// --noise` makes it").
Words CommandOptions(const std::string& help) {
  Words options;
  std::istringstream lines(help);
  std::string line;
  bool usage = false;
  static const std::regex own(R"(^\s+--[a-z])");
  while (std::getline(lines, line)) {
    usage = line.rfind("usage:", 0) == 0 || (usage && !line.empty() && line[0] == ' ');
    if (usage || std::regex_search(line, own)) {
      const Words here = OptionsIn(line);
      options.insert(here.begin(), here.end());
    }
  }
  return options;
}

// The synopsis lines of one command in the page: each ".B tarnwick-cli COMMAND" up to its
// ".br".
std::string SynopsisOf(const std::string& page, const std::string& command) {
  std::string synopsis;
  const std::string opening = ".B tarnwick-cli " + command + "\n";
  const std::string plain = Plain(Section(page, "SYNOPSIS"));
  for (std::size_t at = plain.find(opening); at != std::string::npos;
       at = plain.find(opening, at + 1)) {
    const std::size_t end = plain.find("\n.br", at);
    synopsis += plain.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  return synopsis;
}

TEST(ManualPages, TheToolsPageHasEveryCommandOptionAndExitStatusOfItsHelp) {
  const std::string cli = TARNWICK_CLI;
  const std::string help = Output(cli + " --help");
  const std::string page = ManualPage("tarnwick-cli.1");
  ASSERT_FALSE(page.empty());
  const std::vector<std::string> commands = Commands(help);
  ASSERT_GE(commands.size(), 5u) << help;

  Words everyOption = OptionsIn(help);
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const std::string commandHelp = Output(cli + " " + command + " --help");
    ASSERT_NE(commandHelp.find("usage: tarnwick-cli " + command), std::string::npos) << commandHelp;
    const Words quoted = OptionsIn(commandHelp);
    everyOption.insert(quoted.begin(), quoted.end());
    Words options = CommandOptions(commandHelp);
    options.erase("--help");
    const Words synopsis = OptionsIn(SynopsisOf(page, command));
    ASSERT_NE(SynopsisOf(page, command), "") << "no synopsis of the command in tarnwick-cli.1";
    EXPECT_EQ(Missing(options, synopsis), "") << "in its --help, not in its synopsis";
    EXPECT_EQ(Missing(synopsis, options), "") << "in its synopsis, not in its --help";
    // And described under DESCRIPTION, as ".TP\n.B COMMAND".
    EXPECT_NE(Plain(Section(page, "DESCRIPTION")).find(".TP\n.B " + command + "\n"),
              std::string::npos);
  }
  Words listed = OptionsIn(Plain(Section(page, "SYNOPSIS")));
  const Words described = OptionsIn(Plain(Section(page, "DESCRIPTION")));
  listed.insert(described.begin(), described.end());
  EXPECT_EQ(Missing(listed, everyOption), "") << "in tarnwick-cli.1, not in any --help";

  const Words helpStatuses = StatusesOfHelp(help);
  EXPECT_FALSE(helpStatuses.empty()) << help;
  EXPECT_EQ(StatusesOfPage(page), helpStatuses);
}

}  // namespace
