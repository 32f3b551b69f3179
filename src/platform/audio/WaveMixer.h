#pragma once
#include "platform/audio/AudioProducer.h"
#include "platform/audio/EventMask.h"

#include <QObject>

#include <array>
#include <mutex>
#include <vector>

// The four-input mixer: sums its ports. A held port delivers nothing and is not read (its
// input can be positioned meanwhile); an active port is released, has an input and that
// input has more to give. When a released port's input runs out during a read, the mixer
// reports PortClosed once, on the user-interface thread.
//
// Read fills fewer frames than asked only when no port gave that many; AtEnd is true when
// no input, held or not, has anything more to give. Port calls run on the user-interface thread, Read on the
// audio thread.
class WaveMixer : public QObject, public AudioProducer {
    Q_OBJECT
public:
    static constexpr int kPorts = 4;

    explicit WaveMixer(QObject* parent = nullptr);

    // Attaches an input (not owned; nullptr detaches). A new input does not report
    // closed until its port is released again.
    void SetInput(int port, AudioProducer* input);
    // Port stop: the port delivers nothing until released.
    void HoldPort(int port);
    void ReleasePort(int port);
    bool IsPortHeld(int port) const;
    // The port still delivers sound.
    bool IsPortActive(int port) const;

    // AudioProducer overrides
    size_t Read(std::span<float> out) noexcept override;
    bool AtEnd() const noexcept override;

signals:
    void PortClosed(int port);

private:
    struct Port {
        AudioProducer* input = nullptr;
        bool held = false;
        bool closed_reported = true;
    };

    mutable std::mutex mutex_;
    std::array<Port, kPorts> ports_;
    std::vector<float> scratch_;
    EventMask closed_events_;
};
