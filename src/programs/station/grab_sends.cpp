// SPDX-License-Identifier: GPL-3.0-or-later
#include "programs/station/grab_sends.h"

#include "publish/grabs/grab_names.h"
#include "publish/uploads/grab_command.h"

namespace tarnwick::app {

std::vector<UploadFile> FilesToUpload(const GrabNews& over, const GrabPictures& pictures,
                                      bool all) {
  std::vector<UploadFile> files;
  if (all) {
    for (const GrabPicture& picture : pictures) {
      if (picture.latestOnly) continue;
      // The name the folder gave it (a copy's when the clock came back over the second), or the
      // first copy's when it could not be saved.
      std::string name = GrabFileName(over.named, picture.what);
      const std::string ending = "-" + picture.what + ".png";
      for (const std::string& saved : over.files) {
        if (GrabTimeOf(saved) && saved.ends_with(ending)) name = saved;
      }
      files.push_back({name, picture.png});
    }
  }
  for (const GrabPicture& picture : pictures) {
    files.push_back({LatestFileName(picture.what), picture.png});
  }
  return files;
}

GrabSends::GrabSends(Setup setup, WindowThread& windowThread, GrabRounds::Say say)
    : setup_(std::move(setup)), say_(std::move(say)) {
  const auto newsWaiting = [&windowThread, alive = std::weak_ptr<int>(alive_), this] {
    windowThread.Post([alive, this] {
      if (alive.lock()) TakeNews();
    });
  };
  if (setup_.upload) {
    uploader_ = std::make_shared<CurlUploader>(*setup_.upload, setup_.credentials);
    uploads_ = std::make_unique<SendWorker>(newsWaiting);
  }
  if (!setup_.command.empty()) commands_ = std::make_unique<SendWorker>(newsWaiting);
}

void GrabSends::After(const GrabNews& over, const GrabPictures& pictures) {
  if (uploads_) {
    uploads_->Queue(
        {over.named,
         [uploader = uploader_, files = FilesToUpload(over, pictures, setup_.uploadAll)](
             const std::atomic<bool>& stop) { return uploader->Send(files, kUploadBound, stop); }});
  }
  // The command gets the files the grab wrote, and nothing when it wrote none.
  if (commands_ && !over.files.empty()) {
    std::vector<std::string> paths;
    for (const std::string& name : over.files) paths.push_back((setup_.folder / name).string());
    commands_->Queue({over.named, [words = setup_.command,
                                   paths = std::move(paths)](const std::atomic<bool>& stop) {
                        return RunGrabCommand(words, paths, kCommandBound, stop);
                      }});
  }
}

void GrabSends::TakeNews() {
  const auto tell = [this](SendWorker* worker, GrabNotice& notice) {
    if (worker == nullptr) return;
    for (const SendWorker::News& news : worker->TakeNews()) {
      const GrabNotice::Word word = notice.Over(news.error);
      if (!word.text.empty()) say_(word.text, word.firstFault);
    }
  };
  tell(uploads_.get(), uploadNotice_);
  tell(commands_.get(), commandNotice_);
}

void GrabSends::AtExit() {
  // A moment each for a transfer or a command to notice the stop (a transfer looks at it at
  // least once a second, the command's wait every 20 ms); their threads are left to themselves
  // after it, and a command still running has its SIGTERM from there.
  constexpr std::chrono::milliseconds kBound{100};
  if (uploads_) uploads_->Finish(kBound);
  if (commands_) commands_->Finish(kBound);
}

}  // namespace tarnwick::app
