// A one-shot timer that frees itself.
#pragma once

#include <QTimer>

#include <functional>

// Fires once: it stops, calls the callback with the stored data and frees itself (deleteLater), also when
// the callback raises; the exception is shown in an error box. It belongs to its owner until then.
class TSelfDestructTimer : public QTimer {
    Q_OBJECT
public:
    using TDataCallback = std::function<void(void* data)>;

    // A stopped timer with the interval, data and callback, then started when enabled is set.
    static TSelfDestructTimer* Create(QObject* owner, bool enabled, void* data, TDataCallback callback,
                                      int intervalMs);

    void* Data() const { return FData; }

private:
    TSelfDestructTimer(QObject* owner, void* data, TDataCallback callback);
    void Fire();

    void* FData;
    TDataCallback FCallback;
    bool FFired = false;
};
