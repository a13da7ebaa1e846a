/*
 * Collects arriving text in buffer_ and hands out the frames that the start and stop strings
 * delimit. feed appends the arrival, runs the loop for the strings that are set, then removes the
 * consumed text and applies the limit. Between calls, searchFrom_ remembers how far the closing
 * string was already looked for, so a long unfinished frame is not scanned again from its
 * beginning.
 */
#include "scale/FrameSplitter.h"

#include <QByteArray>

#include <algorithm>

namespace zelta {

// The scan position was valid only for the old strings, so it restarts. Text already buffered
// stays and is cut by the new strings at the next feed.
void FrameSplitter::setStartString(const QString& s) {
    start_ = s;
    searchFrom_ = 0;
}

void FrameSplitter::setStopString(const QString& s) {
    stop_ = s;
    searchFrom_ = 0;
}

void FrameSplitter::clear() {
    buffer_.clear();
    searchFrom_ = 0;
}

// The end is exclusive. The length check keeps the stop string from being cut out of text too
// short to hold it.
QString FrameSplitter::frameOf(qsizetype from, qsizetype to) const {
    if (!includeStrings_) {
        if (!start_.isEmpty() && QStringView(buffer_).mid(from).startsWith(start_))
            from += start_.size();
        if (!stop_.isEmpty() && to - from >= stop_.size() && QStringView(buffer_).mid(0, to).endsWith(stop_))
            to -= stop_.size();
    }
    return buffer_.mid(from, std::max<qsizetype>(0, to - from));
}

void FrameSplitter::feed(const QByteArray& bytes, const std::function<void(const QString&)>& onFrame) {
    feed(QString::fromLatin1(bytes), onFrame);
}

// onFrame runs before the consumed text is removed, so it must not call feed, clear or the setters
// of this object.
void FrameSplitter::feed(QStringView data, const std::function<void(const QString&)>& onFrame) {
    if (data.isEmpty())
        return;
    if (start_.isEmpty() && stop_.isEmpty()) {
        onFrame(data.toString());
        return;
    }
    buffer_.append(data);
    const qsizetype size = buffer_.size();
    qsizetype pos = 0; // text before pos is consumed

    // Keeps only what may be the beginning of a start string cut by the arrival.
    const auto dropAllButPartialStart = [&] {
        // With a start string of 3 characters and 10 buffered, position 8 onward survives: two
        // characters may be an incomplete start.
        pos = std::max(pos, size - (start_.size() - 1));
    };

    if (!start_.isEmpty() && !stop_.isEmpty()) {
        for (;;) {
            const qsizetype s = buffer_.indexOf(start_, pos);
            if (s < 0) {
                dropAllButPartialStart();
                break;
            }
            pos = s;
            const qsizetype afterStart = s + start_.size();
            const qsizetype e = buffer_.indexOf(stop_, std::max(afterStart, searchFrom_));
            if (e < 0) {
                // Steps back one character less than the stop string, so a stop string split
                // between two arrivals is still found.
                searchFrom_ = std::max(afterStart, size - stop_.size() + 1);
                break;
            }
            // An unfinished frame followed by a new start string: keep the newest.
            const qsizetype last = buffer_.lastIndexOf(start_, e - start_.size());
            const qsizetype from = std::max(s, last);
            pos = e + stop_.size();
            searchFrom_ = pos;
            onFrame(frameOf(from, pos));
        }
    } else if (!stop_.isEmpty()) {
        for (;;) {
            const qsizetype e = buffer_.indexOf(stop_, std::max(pos, searchFrom_));
            if (e < 0) {
                searchFrom_ = std::max(pos, size - stop_.size() + 1);
                break;
            }
            const qsizetype from = pos;
            pos = e + stop_.size();
            searchFrom_ = pos;
            onFrame(frameOf(from, pos));
        }
    } else {
        for (;;) {
            const qsizetype s = buffer_.indexOf(start_, pos);
            if (s < 0) {
                dropAllButPartialStart();
                break;
            }
            pos = s;
            const qsizetype afterStart = s + start_.size();
            const qsizetype n = buffer_.indexOf(start_, std::max(afterStart, searchFrom_));
            if (n < 0) {
                searchFrom_ = std::max(afterStart, size - start_.size() + 1);
                break;
            }
            // The next start string closes this frame but is not consumed, as it also opens the
            // following one.
            pos = n;
            searchFrom_ = n;
            onFrame(frameOf(s, n));
        }
    }

    buffer_.remove(0, pos);
    searchFrom_ = std::max<qsizetype>(0, searchFrom_ - pos);
    enforceLimit();
}

void FrameSplitter::enforceLimit() {
    if (buffer_.size() <= maxBufferSize_)
        return;
    // With a limit of 10 and 14 characters held, cut is 4. A last start string at 6 moves the cut
    // to 6; one at 2 is lost.
    qsizetype cut = buffer_.size() - maxBufferSize_;
    if (!start_.isEmpty()) {
        const qsizetype last = buffer_.lastIndexOf(start_);
        if (last >= cut)
            cut = last;
    }
    buffer_.remove(0, cut);
    searchFrom_ = std::max<qsizetype>(0, searchFrom_ - cut);
}

} // namespace zelta
