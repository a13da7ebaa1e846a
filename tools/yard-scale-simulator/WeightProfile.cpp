/*
 * Turns a profile text into a weight over time, and damages finished frames on request. parse()
 * checks the text and passes the numbers to the factory of its kind, and at() then branches on
 * that kind. Fixed and truck readings follow from the time alone, while noise ignores the time and
 * advances the generator and the last reading with every call. FaultInjector draws from a
 * generator of its own, so faults do not shift the noise sequence.
 */
#include "WeightProfile.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelta::sim {

std::optional<WeightProfile> WeightProfile::parse(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.isEmpty())
        return std::nullopt;
    std::vector<double> numbers;
    // An empty field is not a number, so "fixed:" and "truck:40000:" are rejected.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const double n = parts.at(i).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        numbers.push_back(n);
    }
    const QString kind = parts.first().toLower();
    if (kind == QLatin1String("fixed") && numbers.size() == 1)
        return fixed(numbers[0]);
    if (kind == QLatin1String("truck") && numbers.size() >= 1 && numbers.size() <= 3) {
        if (numbers.size() >= 2 && numbers[1] <= 0)
            return std::nullopt;
        if (numbers.size() == 3 && (numbers[2] <= 0 || numbers[2] >= numbers[0]))
            return std::nullopt; // a tare weighs something and less than the loaded truck
        return truck(numbers[0], numbers.size() >= 2 ? numbers[1] : 30, numbers.size() == 3 ? numbers[2] : 0);
    }
    if (kind == QLatin1String("noise") && numbers.size() == 2)
        return noise(numbers[0], std::fabs(numbers[1]));
    return std::nullopt;
}

WeightProfile WeightProfile::fixed(double weight) {
    WeightProfile p;
    p.kind_ = Kind::Fixed;
    p.weight_ = weight;
    return p;
}

WeightProfile WeightProfile::truck(double gross, double cycleSeconds, double tare) {
    WeightProfile p;
    p.kind_ = Kind::Truck;
    p.weight_ = gross;
    // at() divides by the cycle, so it must stay positive.
    p.cycle_ = cycleSeconds > 0 ? cycleSeconds : 30;
    p.tare_ = tare > 0 ? tare : 0;
    return p;
}

// The amplitude must not be negative: at() draws from -amplitude to +amplitude and the
// distribution needs its lower bound first. parse() passes the absolute value.
WeightProfile WeightProfile::noise(double weight, double amplitude) {
    WeightProfile p;
    p.kind_ = Kind::Noise;
    p.weight_ = weight;
    p.amplitude_ = amplitude;
    return p;
}

double WeightProfile::round(double weight) const {
    // With a division of 10, 1234 becomes 1230 and 1235 becomes 1240.
    return std::round(weight / division_) * division_;
}

Reading WeightProfile::at(double seconds) {
    switch (kind_) {
    case Kind::Fixed:
        return {round(weight_), true};
    case Kind::Noise: {
        std::uniform_real_distribution<double> d(-amplitude_, amplitude_);
        const double w = round(weight_ + d(random_));
        // Compares rounded weights, so noise that stays within one division reads as stable from
        // the second call on; the first is never stable.
        const bool stable = !first_ && w == lastNoisy_;
        first_ = false;
        lastNoisy_ = w;
        return {w, stable};
    }
    case Kind::Truck: {
        const TruckPhases ph;
        const double t = std::max(seconds, 0.0);
        // Position within the pass, from 0 up to but not including 1. With a 30 s cycle, t = 40
        // gives 0.33, in the settling phase of pass 1, the first unloaded one when a tare is set.
        const double f = std::fmod(t, cycle_) / cycle_;
        if (f < ph.emptyUntil || f >= ph.goneAt)
            return {0, true};
        // With a tare, odd passes are the truck back unloaded.
        const bool unloaded = tare_ > 0 && static_cast<long long>(std::floor(t / cycle_)) % 2 == 1;
        const double weight = unloaded ? tare_ : weight_;
        if (f < ph.onUntil) { // axles rolling on: the weight climbs past the gross a little
            const double share = (f - ph.emptyUntil) / (ph.onUntil - ph.emptyUntil);
            return {round(weight * share * 1.04), false};
        }
        if (f < ph.settledFrom) { // the deck swings and settles on the gross weight
            const double share = (f - ph.onUntil) / (ph.settledFrom - ph.onUntil);
            // Starts at +4%, where the climb ended, so the weight does not jump. It swings three
            // times while decaying to about 0.07%: a 40000 kg truck starts at 41600 and ends some
            // 29 kg high before rounding.
            const double swing =
                0.04 * weight * std::exp(-4 * share) * std::cos(2 * std::numbers::pi * 3 * share);
            const double w = round(weight + swing);
            return {w, false};
        }
        if (f < ph.offFrom)
            return {round(weight), true};
        // Falls in a straight line to zero: at 0.86 of the cycle half the weight is left.
        const double share = (f - ph.offFrom) / (ph.goneAt - ph.offFrom);
        return {round(weight * (1 - share)), false};
    }
    }
    return {};
}

QByteArray FaultInjector::apply(const QByteArray& frame) {
    std::uniform_real_distribution<double> share(0, 1);
    // A zero share takes no draw, so switching a fault on or off changes the later random
    // sequence.
    if (drop_ > 0 && share(random_) < drop_)
        return {};
    if (garble_ > 0 && !frame.isEmpty() && share(random_) < garble_) {
        QByteArray out = frame;
        std::uniform_int_distribution<qsizetype> at(0, out.size() - 1);
        const qsizetype i = at(random_);
        if (std::uniform_int_distribution<int>(0, 1)(random_) == 0) {
            std::uniform_int_distribution<int> printable(0x21, 0x7E);
            char c = static_cast<char>(printable(random_));
            // Drawing the byte already there would leave the frame intact, so another one is
            // forced.
            if (c == out.at(i))
                c = c == '#' ? '%' : '#';
            out[i] = c;
        } else {
            // Keeps at least one byte, because an empty result means a dropped frame.
            out.truncate(std::max<qsizetype>(1, i));
        }
        return out;
    }
    return frame;
}

} // namespace zelta::sim
