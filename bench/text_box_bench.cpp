// SPDX-License-Identifier: GPL-3.0-or-later
// What the transmit box costs while it holds a long text: the caret's blink, twice a second on
// an idle station, which finds the caret's place and repaints the box; and each character the
// transmitter takes from its front. Both must cost the same for a line as for a megabyte
// pasted in. Measured on the station's own text box, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include "window/text_boxes/text_box_access.h"
#include "window/text_boxes/transmit_text_box.h"

namespace tarnwick {
namespace {

// A text of `length` characters pasted without line breaks (one paragraph), with the caret at
// its end as typing leaves it.
void Fill(TransmitTextBox& box, qsizetype length) {
  const QString words = QStringLiteral("CQ CQ DE NOCALL TEST ");
  QString text;
  while (text.size() < length) text += words;
  text.truncate(length);
  box.InsertAtCaret(text);
  QApplication::processEvents();
}

void ShowBox(TransmitTextBox& box) {
  box.resize(625, 41);
  box.show();
  box.setFocus();
}

// One blink of the caret at the end of a text of `range(0)` characters: its place found and the
// whole box painted again (a blink itself paints only the caret's few pixels).
void BM_CaretBlinkAtTheEndOfText(benchmark::State& bench) {
  TransmitTextBox box(nullptr);
  ShowBox(box);
  Fill(box, bench.range(0));
  for (auto _ : bench) {
    benchmark::DoNotOptimize(box.CaretRect(box.Caret()));
    box.repaint();
  }
  bench.counters["chars"] = static_cast<double>(box.CharacterCount());
}
BENCHMARK(BM_CaretBlinkAtTheEndOfText)
    ->Arg(64)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

// One character taken for sending, as the transmitter's fetch does it through the Controls:
// the first character selected, read and cut, the caret put back at the end, the box painted.
void BM_CharacterTakenFromTheFront(benchmark::State& bench) {
  TransmitTextBox box(nullptr);
  ShowBox(box);
  Fill(box, bench.range(0));
  for (auto _ : bench) {
    if (BoxTextLength(box) < bench.range(0) / 2) {
      bench.PauseTiming();
      box.SetText({});
      Fill(box, bench.range(0));
      bench.ResumeTiming();
    }
    SelectInBox(box, 0, 1);
    benchmark::DoNotOptimize(BoxSelectedText(box));
    RemoveSelected(box);
    SelectInBox(box, BoxTextLength(box), 0);
    box.repaint();
  }
}
BENCHMARK(BM_CharacterTakenFromTheFront)
    ->Arg(64)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
