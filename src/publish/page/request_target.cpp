// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/page/request_target.h"

#include <cctype>

namespace tarnwick {

namespace {

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
  }
  return true;
}

}  // namespace

std::string_view OriginPath(std::string_view target) {
  std::string_view afterScheme;
  if (StartsWithFolded(target, "http://")) {
    afterScheme = target.substr(7);
  } else if (StartsWithFolded(target, "https://")) {
    afterScheme = target.substr(8);
  } else {
    return target;
  }
  // The authority (host and port) runs to the path, or to the query where there is no path.
  const std::size_t end = afterScheme.find_first_of("/?#");
  if (end == std::string_view::npos || afterScheme[end] != '/') return "/";
  return afterScheme.substr(end);
}

}  // namespace tarnwick
