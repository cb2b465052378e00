/*
 * Gives the serial tests a line without hardware: a COM number is mapped in the shared resolver to
 * the slave side of a pseudo-terminal, so that code opening the port and a test acting as the
 * device meet on the same pair. The tests write and read on the master side, while the program's
 * side is watched through the keeper descriptor. The mapping holds only while a fixture object
 * lives.
 */
#include "SerialLineFixture.h"

#include "foundation/ComPortResolver.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>

SerialLineTest::SerialLineTest() {
    TComPortResolver& resolver = TComPortResolver::Instance();
    resolver.SetDeviceLister([] { return QStringList(); });
    resolver.SetMappedPorts({{kPort, Pty.SlavePath()}});
}

// The resolver is one instance for the whole process, so a mapping left behind would reach later
// tests.
SerialLineTest::~SerialLineTest() {
    TComPortResolver& resolver = TComPortResolver::Instance();
    resolver.SetMappedPorts({});
    resolver.SetDeviceLister(nullptr);
}

void SerialLineTest::Configure(TVVComm2& port) {
    port.CommPort = kPort;
    port.BaudRate = TBaudRate::br9600;
    port.DataBits = TDataBits::db8;
}

qint64 SerialLineTest::Elapsed(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.elapsed();
}

void SerialLineTest::SendFromDevice(const QByteArray& bytes) const {
    ASSERT_EQ(::write(Pty.MasterFd(), bytes.constData(), std::size_t(bytes.size())), bytes.size());
}

bool SerialLineTest::WaitForInput(int count, int timeout) const {
    QElapsedTimer timer;
    timer.start();
    int waiting = 0;
    // A failed ioctl ends the wait with the last count, which starts at 0; otherwise the queue is
    // looked at again after about 5 ms.
    while (::ioctl(Pty.KeeperFd(), FIONREAD, &waiting) == 0 && waiting < count && timer.elapsed() < timeout)
        ::poll(nullptr, 0, 5);
    return waiting >= count;
}

QByteArray SerialLineTest::ReceiveOnDevice(int expected, int timeout) const {
    QByteArray received;
    QElapsedTimer timer;
    timer.start();
    while (received.size() < expected && timer.elapsed() < timeout) {
        pollfd poller{Pty.MasterFd(), POLLIN, 0};
        if (::poll(&poller, 1, 10) <= 0)
            continue;
        std::array<char, 512> chunk{};
        const ssize_t n = ::read(Pty.MasterFd(), chunk.data(), chunk.size());
        if (n > 0)
            received.append(chunk.data(), n);
    }
    return received;
}

VtqModuleTest::VtqModuleTest(std::uint16_t moduleType) : Module(Pty.MasterFd(), 1, moduleType) {
    Connection.ModbusPort = std::make_unique<TVVComm2>();
    Configure(*Connection.ModbusPort);
}

OpenCounter::OpenCounter(const QString& path) : FFd(::inotify_init1(IN_NONBLOCK)) {
    ::inotify_add_watch(FFd, path.toLocal8Bit().constData(), IN_OPEN);
}

OpenCounter::~OpenCounter() {
    ::close(FFd);
}

int OpenCounter::Count() {
    alignas(inotify_event) std::array<char, 4096> events{};
    // The descriptor does not block, so the queue is read until it is empty. Records vary in
    // length, so a step is the header plus its len. FCount keeps the total since construction.
    for (ssize_t n = ::read(FFd, events.data(), events.size()); n > 0;
         n = ::read(FFd, events.data(), events.size()))
        for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event)) +
                                           reinterpret_cast<inotify_event*>(&events[std::size_t(at)])->len)
            ++FCount;
    return FCount;
}
