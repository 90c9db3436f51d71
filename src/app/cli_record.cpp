#include <iostream>
#include <string_view>

#include "app/cli_commands.h"
#include "app/option_words.h"
#include "receiver/spectrum_record_bytes.h"
#include "receiver/wav_record.h"

namespace tarnwick::cli {

namespace {

void RecordUsage(std::ostream& out) {
  out << "usage: tarnwick-cli record IN.wav OUT.dat\n"
         "Runs every whole block of 4096 samples of IN.wav (16-bit mono PCM, 11025 samples/s)\n"
         "through the station's spectrum analysis and writes the recording a live recording\n"
         "of that audio would leave: one 1024-byte record per block (256 little-endian\n"
         "single-precision row powers, row 0 = 657 Hz first), at most 7294 records.\n"
         "A short tail of fewer than 4096 samples is not analysed.\n";
}

}  // namespace

int RunRecord(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      RecordUsage(std::cout);
      return 0;
    }
  }
  if (argc != 2) {
    std::cerr << "tarnwick-cli record: expected IN.wav OUT.dat (try tarnwick-cli record --help)\n";
    return 2;
  }
  if (!app::OutputNameFits(argv[1], ".dat")) {
    std::cerr << "tarnwick-cli record: " << app::WrongExtensionError(argv[1], "recording", ".dat")
              << "\n";
    return 2;
  }
  const WavRecordResult result = RecordWavFile(argv[0], argv[1]);
  if (!result.ok) {
    std::cerr << "tarnwick-cli record: " << result.error << "\n";
    return 1;
  }
  if (result.blocks > result.records) {
    std::cerr << "tarnwick-cli record: note: " << argv[0] << " holds " << result.blocks
              << " blocks; a recording ends after " << kMaxSpectrumRecords
              << ", so the rest is not in " << argv[1] << "\n";
  }
  return 0;
}

}  // namespace tarnwick::cli
