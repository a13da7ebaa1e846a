#pragma once
// What the simulated scale weighs over time.  Pure: the reading at a time depends only
// on the profile and, for the random parts, on the seed, so tests replay it exactly.
//
//   fixed:W              W kg, always stable
//   truck:G[:CYCLE[:T]]  an empty deck, a truck of G kg driving on, settling with a damped
//                        swing, standing still, driving off; repeats every CYCLE seconds
//                        (default 30).  With T, every second pass is the same truck back
//                        unloaded, weighing T kg (its tare)
//   noise:W:A            W kg plus up to +-A kg of random noise, unstable while it moves
//
// Every weight is rounded to the indicator's division (default 10 kg).  Faults are a
// separate layer: a share of the frames dropped, a share garbled.

#include <QByteArray>
#include <QString>

#include <optional>
#include <random>

namespace zelta::sim {

struct Reading {
    double weight = 0;
    bool stable = true;
};

class WeightProfile {
public:
    enum class Kind { Fixed, Truck, Noise };

    /// Parses a profile text (above); nullopt when it is not one.
    static std::optional<WeightProfile> parse(const QString& text);
    static WeightProfile fixed(double weight);
    static WeightProfile truck(double gross, double cycleSeconds = 30, double tare = 0);
    static WeightProfile noise(double weight, double amplitude);

    Kind kind() const { return kind_; }
    double division() const { return division_; }
    void setDivision(double division) { division_ = division > 0 ? division : 1; }
    void setSeed(unsigned seed) { random_.seed(seed); }

    /// The reading `seconds` after the start.  Noise draws from the profile's generator,
    /// so successive calls give successive noisy readings.
    Reading at(double seconds);

    /// Phases of the truck cycle, as fractions of the cycle (for tests and the help text).
    struct TruckPhases {
        double emptyUntil = 0.15;
        double onUntil = 0.30;
        double settledFrom = 0.45;
        double offFrom = 0.80;
        double goneAt = 0.92;
    };
    static TruckPhases truckPhases() { return {}; }

private:
    double round(double weight) const;

    Kind kind_ = Kind::Fixed;
    double weight_ = 0;
    double amplitude_ = 0;
    double cycle_ = 30;
    double tare_ = 0; ///< the truck unloaded on every second pass; 0 for none
    double division_ = 10;
    double lastNoisy_ = 0;
    bool first_ = true;
    std::mt19937 random_{12345u};
};

/// Drops and garbles frames with the given shares (0..1), from a seeded generator.
class FaultInjector {
public:
    FaultInjector(double dropShare = 0, double garbleShare = 0, unsigned seed = 54321u)
        : drop_(dropShare), garble_(garbleShare), random_(seed) {}

    /// The bytes to send for a frame: empty when dropped; a garbled frame has one byte
    /// replaced by a random printable character or loses its tail.
    QByteArray apply(const QByteArray& frame);

private:
    double drop_;
    double garble_;
    std::mt19937 random_;
};

} // namespace zelta::sim
