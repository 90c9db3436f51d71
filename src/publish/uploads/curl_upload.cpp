// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/uploads/curl_upload.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

// The bytes of one file as curl reads them.
struct Reading {
  const std::string* bytes = nullptr;
  std::size_t offset = 0;
};

std::size_t ReadBytes(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* reading = static_cast<Reading*>(data);
  const std::size_t left = reading->bytes->size() - reading->offset;
  const std::size_t n = std::min(left, size * count);
  std::memcpy(buffer, reading->bytes->data() + reading->offset, n);
  reading->offset += n;
  return n;
}

// What a server answered to the transfer: nothing of it is wanted.
std::size_t IgnoreBytes(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// How an SSH server's host key compared with the known hosts.
struct HostKeyCheck {
  enum curl_khmatch match = CURLKHMATCH_OK;
  bool asked = false;
};

// Only a key the known hosts hold for that server is taken: one not there, or another than
// the one there, is refused and never added.
int CheckHostKey(CURL*, const struct curl_khkey*, const struct curl_khkey*, enum curl_khmatch match,
                 void* data) {
  auto* check = static_cast<HostKeyCheck*>(data);
  check->asked = true;
  check->match = match;
  return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// A path as an SFTP quote command takes it: in double quotes, with '"' and '\' escaped.
std::string Quoted(const std::string& path) {
  std::string out = "\"";
  for (const char c : path) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A name as it stands in a URL: the grabber's own names need no escape but '%' would.
std::string UrlName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_';
    if (plain) {
      out += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[static_cast<unsigned char>(c) >> 4];
      out += kHex[static_cast<unsigned char>(c) & 15];
    }
  }
  return out;
}

class Commands {
 public:
  ~Commands() { curl_slist_free_all(list_); }
  void Add(const std::string& command) { list_ = curl_slist_append(list_, command.c_str()); }
  curl_slist* List() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace

CurlUploader::CurlUploader(UploadTarget target, UploadCredentials credentials)
    : target_(std::move(target)), credentials_(std::move(credentials)) {
  // Once in the process, before any transfer; the later calls only count. (This libcurl is
  // built thread-safe, so a second uploader made on another thread would do no harm either.)
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::string CurlUploader::Send(const std::vector<UploadFile>& files,
                               std::chrono::milliseconds bound, const std::atomic<bool>& stop) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return "cannot upload the pictures: libcurl could not start";
  const auto giveUp = Clock::now() + bound;
  char errorText[CURL_ERROR_SIZE] = "";
  HostKeyCheck hostKey;
  std::string error;

  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, target_.scheme.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, IgnoreBytes);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  if (!credentials_.netrcFile.empty()) {
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(curl, CURLOPT_NETRC_FILE, credentials_.netrcFile.c_str());
  }
  if (target_.kind == UploadTarget::Kind::Sftp) {
    long methods = 0;
    if (!credentials_.keyFile.empty()) {
      methods |= CURLSSH_AUTH_PUBLICKEY;
      curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, credentials_.keyFile.c_str());
      // libssh2 works the public key out of the private one.
      curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, "");
    }
    if (!credentials_.netrcFile.empty()) methods |= CURLSSH_AUTH_PASSWORD;
    curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, methods);
    curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, credentials_.knownHostsFile.c_str());
    curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, CheckHostKey);
    curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, &hostKey);
  }

  for (const UploadFile& file : files) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
    if (left <= 0) {
      error = "cannot upload " + file.name + " to " + target_.folderUrl +
              ": the pictures before it took the " + std::to_string(bound.count() / 1000) +
              " s a grab's upload may take";
      break;
    }
    const bool renamed = target_.kind != UploadTarget::Kind::Http;
    const std::string sentAs = renamed ? "." + file.name + ".part" : file.name;
    const std::string url = target_.folderUrl + UrlName(sentAs);
    Commands after;
    if (target_.kind == UploadTarget::Kind::Sftp) {
      // An SFTP rename does not replace a file that stands under the name: it goes first ('*':
      // whether it was there or not).
      const std::string to = target_.folderPath + file.name;
      after.Add("*rm " + Quoted(to));
      after.Add("rename " + Quoted(target_.folderPath + sentAs) + " " + Quoted(to));
    } else if (renamed) {
      after.Add("RNFR " + sentAs);
      after.Add("RNTO " + file.name);
    }
    Reading reading{file.bytes.get(), 0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_READDATA, &reading);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.bytes->size()));
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after.List());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min<long long>(
                         left, std::chrono::milliseconds(kConnectBound).count())));
    errorText[0] = '\0';
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
    if (result == CURLE_OK) continue;
    std::string why;
    if (hostKey.asked && hostKey.match != CURLKHMATCH_OK) {
      why = hostKey.match == CURLKHMATCH_MISMATCH
                ? "the server's host key is NOT the one " + credentials_.knownHostsFile +
                      " holds for it: refused (a changed key, or another server)"
                : "the server's host key is not in " + credentials_.knownHostsFile +
                      ": refused (a first ssh login, or ssh-keyscan, puts it there)";
    } else if (result == CURLE_ABORTED_BY_CALLBACK && stop.load()) {
      why = "the station left before it was sent";
    } else {
      why = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
    }
    error = "cannot upload " + file.name + " to " + target_.folderUrl + ": " + why;
    break;
  }
  curl_easy_cleanup(curl);
  return error;
}

}  // namespace tarnwick
