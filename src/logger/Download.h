// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the logger memory from the meter in 32-byte blocks: the opening block selection
// that tells the fill pointer, a first pass with one repeat per failed block, and a
// resumption stage that starts again at the first missing block until five attempts in a
// row have brought nothing.
#include "MemoryImage.h"
#include "meter/MeterLink.h"
#include "core/Progress.h"

#include <QCoreApplication>
#include <QString>

namespace qx {

class MeterSession;

// Results of the download; 0 is success. The opening block selection fails with the
// block selection's codes (SelectBlockCode, 1002 to 1006; its echo is not checked).
enum DownloadCode : int {
    kDownloadOk = 0,
    kDownloadWriteFailed = 123,     // a 'p' or 'r' write in the first pass; always replaced by resumption
    kDownloadEndFailed = 125,       // the 'q' after the last block
    kResumeSelectFailed = 1260,     // the attempt's second block selection
    kResumeWriteFailed = 1261,      // a 'p' write
    kResumeReadFailed = 1263,       // a block read
};

inline constexpr int kDownloadTimeoutMs = 100;
inline constexpr int kOpeningReplyWaitMs = 100;
inline constexpr int kRepeatPauseMs = 1000;
inline constexpr int kResumePauseMs = 300;
inline constexpr int kMaxResumeFailures = 5;
// A block whose 'p' keeps failing while its 'r' keeps answering would otherwise be
// repeated for ever; after this many repeats the first pass hands over to resumption.
inline constexpr int kMaxRepeatsPerBlock = 5;

// Bytes to download for a reported length (fill pointer + 1): 131072 when it is above
// that or below 256, rounded up to whole blocks.
int downloadTargetLength(int reportedLength);

// Fills `image` (emptied first) from the meter. Returns 0 or a DownloadCode. On failure
// `image` holds what arrived; the caller drops it. `progress`, on the user-interface
// thread: the hourglass during the opening exchange; begin with the bytes to download once
// the target length is known; a step with the bytes received after each stored block (the
// download does not stop for it); end when the download is over.
int downloadMemory(MeterSession &session, MemoryImage &image, Progress *progress = nullptr);

// The progress window's caption in its download form.
inline QString downloadProgressCaption() { return QCoreApplication::translate("TfrmScope", "Récupération des données en cours"); }

} // namespace qx
