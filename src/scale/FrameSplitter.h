#pragma once
// Cuts the text arriving from a serial port into frames between a start and a stop
// string.  Pure: the port hands it what it received and gets the frames back.
//
// - With both strings set, a frame runs from a start string to the first stop string
//   after it; text before a start string is dropped, and a start string that is
//   followed by another start string before any stop string begins an unfinished frame
//   that is dropped too.
// - With only a stop string, a frame is the text up to and including the stop string.
// - With only a start string, a frame runs from one start string up to the next.
// - With neither, every arrival is one frame.
// The unframed text kept between arrivals never exceeds the buffer limit: beyond it
// the oldest text is dropped (the text from the last start string is kept when it fits).

#include <QString>
#include <QStringView>

#include <functional>

namespace zelta {

class FrameSplitter {
public:
    /// The limit when none is set.
    static constexpr qsizetype LimitePadrao = 1024;

    void setStartString(const QString& s);
    void setStopString(const QString& s);
    /// Whether frames carry their start and stop strings (they do by default).
    void setIncludeStrings(bool include) { includeStrings_ = include; }
    /// Most unframed characters kept; 0 or less means the default limit.
    void setMaxBufferSize(qsizetype limite) { maxBufferSize_ = limite > 0 ? limite : LimitePadrao; }

    const QString& startString() const { return start_; }
    const QString& stopString() const { return stop_; }
    bool includeStrings() const { return includeStrings_; }
    qsizetype maxBufferSize() const { return maxBufferSize_; }

    /// Takes received text and calls onFrame for every frame it completes, in order.
    void feed(QStringView data, const std::function<void(const QString&)>& onFrame);
    /// Bytes as received from a port: each byte is one character of the same code.
    void feed(const QByteArray& bytes, const std::function<void(const QString&)>& onFrame);

    /// Drops the unframed text.
    void clear();
    /// Unframed text held now.
    qsizetype bufferedSize() const { return buffer_.size(); }

private:
    QString frameOf(qsizetype from, qsizetype to) const;
    void enforceLimit();

    QString start_;
    QString stop_;
    bool includeStrings_ = true;
    qsizetype maxBufferSize_ = LimitePadrao;
    QString buffer_;
    qsizetype searchFrom_ = 0; // no stop string ends before this position of buffer_
};

} // namespace zelta
