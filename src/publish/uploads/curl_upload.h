// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "publish/uploads/upload_credentials.h"
#include "publish/uploads/upload_target.h"

namespace tarnwick {

// One file to send: its name in the server's folder and its bytes.
struct UploadFile {
  std::string name;
  std::shared_ptr<const std::string> bytes;
};

// Sends files to the folder of an UploadTarget with libcurl, made for one thread (the uploads'
// worker). Each file goes under a hidden temporary name and is renamed into place once whole
// (SFTP, FTP, FTPS), so that a page that fetches the latest picture while it is sent gets the
// last whole one, never half a picture. HTTP PUT writes the name itself: a server that takes
// a PUT writes it as it likes.
class CurlUploader {
 public:
  // How long the connection, with the SSH or TLS handshake and the login, may take.
  static constexpr std::chrono::seconds kConnectBound{15};

  CurlUploader(UploadTarget target, UploadCredentials credentials);

  // Sends `files` in their order over one connection, all within `bound`; stops at the first
  // failure. Empty when all went; otherwise one line naming the file, the server and why.
  // `stop` set (the station leaves) ends the transfer under way at once.
  std::string Send(const std::vector<UploadFile>& files, std::chrono::milliseconds bound,
                   const std::atomic<bool>& stop);

  const UploadTarget& Target() const { return target_; }

 private:
  UploadTarget target_;
  UploadCredentials credentials_;
};

}  // namespace tarnwick
