// SPDX-License-Identifier: GPL-3.0-or-later
#include "receiver/wav_record.h"

#include "base/replacing_file.h"
#include "receiver/offline_receiver.h"
#include "receiver/receiver.h"
#include "receiver/receiver_settings.h"
#include "receiver/spectrum_record_bytes.h"
#include "receiver/wav_blocks.h"

namespace tarnwick {

namespace {

// The recording's turn in each pass, writing into the file being made.
class RecordWriter final : public AnalysisEvents {
 public:
  RecordWriter(const OfflineReceiver& receiver, ReplacingFile& file)
      : receiver_(receiver), file_(file) {}

  void InputOverload() override {}
  void AppendRecord() override {
    if (failed_ || records_ >= kMaxSpectrumRecords) return;
    EncodeSpectrumRecord(receiver_.State().SpectrumRow, bytes_);
    if (!file_.Write(bytes_.data(), bytes_.size())) {
      failed_ = true;
      return;
    }
    ++records_;
  }

  bool Full() const { return records_ >= kMaxSpectrumRecords; }
  bool Failed() const { return failed_; }
  std::int64_t Records() const { return records_; }

 private:
  const OfflineReceiver& receiver_;
  ReplacingFile& file_;
  SpectrumRecordBytes bytes_{};
  std::int64_t records_ = 0;
  bool failed_ = false;
};

}  // namespace

WavRecordResult RecordWavFile(const std::filesystem::path& wav, const std::filesystem::path& out,
                              int channel) {
  WavRecordResult result;
  if (NamesSameFile(wav, out)) {
    result.error = SameFileError(wav, out);
    return result;
  }
  WavReader reader;
  if (!OpenWholeWav(reader, wav, result.error, channel)) return result;
  result.blocks = WholeBlocksOf(reader.FrameCount());
  // As `hell` does: a file shorter than one block is a mistake to tell, not an empty recording.
  if (result.blocks == 0) {
    result.error = wav.string() + " holds no whole block of 4096 samples, so nothing to record";
    return result;
  }

  ReplacingFile file;
  if (!file.Open(out)) {
    result.error = file.Error();
    return result;
  }
  OfflineReceiver receiver(Receiver::kHellWidth, kStartSensitivity, kStartThreshold);
  RecordWriter writer(receiver, file);
  AudioBlock block{};
  while (!writer.Full() && !writer.Failed() && ReadWholeBlock(reader, block)) {
    receiver.Analyse(block, writer);
  }
  if (reader.ReadFailed()) {
    result.error = wav.string() + ": " + reader.Error();
    return result;  // the half-made recording goes with the file object
  }
  if (writer.Failed() || !file.Commit()) {
    result.error = file.Error();
    return result;
  }
  result.records = writer.Records();
  result.ok = true;
  return result;
}

}  // namespace tarnwick
