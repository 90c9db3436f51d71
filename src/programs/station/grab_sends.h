// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/window_thread.h"
#include "programs/station/grab_rounds.h"
#include "publish/grabs/grab_notice.h"
#include "publish/uploads/curl_upload.h"
#include "publish/uploads/send_worker.h"

namespace tarnwick::app {

// What goes out after each grab, once it is saved: its pictures uploaded to a server, and the
// operator's command run on its files, each on a worker of its own so that neither waits for
// the other, nor the saving for either. Their faults are told as the saving's are: the first,
// then nothing while they go on, then the first success with how many grabs missed out.
class GrabSends {
 public:
  struct Setup {
    std::filesystem::path folder;  // where the grabs are saved
    std::optional<UploadTarget> upload;
    UploadCredentials credentials;
    bool uploadAll = false;            // the time-named pictures too
    std::vector<std::string> command;  // none: no command
  };
  // How long a grab's upload, and its command, may take before it is given up.
  static constexpr std::chrono::seconds kUploadBound{60};
  static constexpr std::chrono::seconds kCommandBound{120};

  // `windowThread` must outlive this.
  GrabSends(Setup setup, WindowThread& windowThread, GrabRounds::Say say);

  // The window's thread: a grab is over.
  void After(const GrabNews& over, const GrabPictures& pictures);
  // The way out: what is under way is stopped, not waited for beyond a moment.
  void AtExit();

 private:
  void TakeNews();

  Setup setup_;
  GrabRounds::Say say_;
  std::shared_ptr<CurlUploader> uploader_;
  GrabNotice uploadNotice_{
      {"Cannot upload the pictures: ", "The pictures are uploaded again", "could not be uploaded"}};
  GrabNotice commandNotice_{
      {"The grab command failed: ", "The grab command works again", "went without it"}};
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<SendWorker> uploads_;
  std::unique_ptr<SendWorker> commands_;
};

// The names a grab's pictures are sent under, in the order they are sent: the time-named ones
// first (with `all`), as the folder has them, then the latest ones, so that the latest names
// change last.
std::vector<UploadFile> FilesToUpload(const GrabNews& over, const GrabPictures& pictures, bool all);

}  // namespace tarnwick::app
