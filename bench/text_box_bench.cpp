// What the transmit box costs an idle station while it holds a long text: the caret's blink,
// twice a second, finds the caret's place and repaints the box. It must cost the same for a
// line as for a megabyte pasted in. Measured on the station's own text box, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>

#include "ui/text_boxes.h"

namespace tarnwick {
namespace {

// One blink of the caret at the end of a text of `range(0)` characters, pasted without line
// breaks (one paragraph), as typing leaves it.
void BM_CaretBlinkAtTheEndOfText(benchmark::State& bench) {
  StationMemo memo(false, nullptr);
  memo.resize(625, 41);
  memo.show();
  memo.setFocus();
  const QString words = QStringLiteral("CQ CQ DE NOCALL TEST ");
  QString text;
  while (text.size() < bench.range(0)) text += words;
  text.truncate(static_cast<qsizetype>(bench.range(0)));
  memo.insertPlainText(text);
  QApplication::processEvents();
  for (auto _ : bench) {
    benchmark::DoNotOptimize(memo.cursorRect());
    memo.viewport()->repaint();
  }
  bench.counters["chars"] = static_cast<double>(memo.document()->characterCount());
}
BENCHMARK(BM_CaretBlinkAtTheEndOfText)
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
