// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/uploads/upload_target.h"

namespace tarnwick {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Decoded(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    const char c = static_cast<char>(high * 16 + low);
    // A line break or a NUL would end the server's command where the name goes on.
    if (c == '\0' || c == '\n' || c == '\r') return false;
    out += c;
    i += 2;
  }
  return true;
}

}  // namespace

bool ParseUploadTarget(std::string_view url, UploadTarget& target, std::string& error) {
  const std::string shown(url);
  const std::size_t colon = url.find("://");
  const std::string scheme(colon == std::string_view::npos ? std::string_view{}
                                                           : url.substr(0, colon));
  UploadTarget t;
  t.scheme = scheme;
  if (scheme == "sftp") {
    t.kind = UploadTarget::Kind::Sftp;
  } else if (scheme == "ftp") {
    t.kind = UploadTarget::Kind::Ftp;
  } else if (scheme == "ftps") {
    t.kind = UploadTarget::Kind::Ftps;
  } else if (scheme == "http" || scheme == "https") {
    t.kind = UploadTarget::Kind::Http;
  } else {
    error = "--grab-upload needs an sftp://, ftp://, ftps://, http:// or https:// address, not '" +
            shown + "'";
    return false;
  }
  const std::string_view rest = url.substr(colon + 3);
  const std::size_t slash = rest.find('/');
  const std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? "/" : rest.substr(slash);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos) {
    error =
        "--grab-upload: no password in the address, where anyone who can list the processes "
        "reads it; give it in a netrc file (upload-netrc = FILE in tarnwick.conf), or an SSH key "
        "(upload-key = FILE)";
    return false;
  }
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host.empty() || host.front() == ':') {
    error = "--grab-upload: no server in '" + shown + "'";
    return false;
  }
  if (url.find_first_of("?#") != std::string_view::npos) {
    error = "--grab-upload names a folder, without '?' or '#': '" + shown + "'";
    return false;
  }
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      error =
          "--grab-upload: a space or a control character in '" + shown + "' (write a space as %20)";
      return false;
    }
  }
  std::string folder;
  if (!Decoded(path, folder)) {
    error = "--grab-upload: a bad %-escape in '" + shown + "'";
    return false;
  }
  t.folderUrl = std::string(url);
  if (t.folderUrl.back() != '/') t.folderUrl += '/';
  if (folder.back() != '/') folder += '/';
  // "/~/" is the login's home, where the server's commands start: relative to it.
  t.folderPath = folder.rfind("/~/", 0) == 0 ? folder.substr(3) : folder;
  target = std::move(t);
  return true;
}

}  // namespace tarnwick
