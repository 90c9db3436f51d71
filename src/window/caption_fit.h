// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace tarnwick {

// The width of a caption as drawn: its widest line, without the spaces that end a line ("Record
// On " has one), which take room but show nothing.
int CaptionWidth(const QFontMetrics& metrics, const QString& caption);

// `font`, or the largest smaller size of it in which `caption` is at most `room` pixels wide. The
// layout's places were measured for another face at 8 points: at some sizes a caption of ours
// comes out a few pixels wider than its place, and rather than run into its neighbour ("Send
// Buffer Index" into the Speed frame, "Max." into the spectrum strip) or be cut ("2 Chars/mi")
// it is drawn that little smaller. A caption never shrinks below half its size; it is cut
// there.
QFont FontToFit(const QFont& font, const QString& caption, int room);

}  // namespace tarnwick
