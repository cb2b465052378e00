/*
 * Plays a Modbus slave on a descriptor from a thread of its own. Run collects bytes,
 * ProcessPending cuts them into requests, and Serve checks each one, builds the reply with Answer,
 * lets ApplyFault spoil it and sends it. Registers, bits, frame log and settings are shared with
 * the test's thread under FMutex, while the pending bytes and their times belong to the module's
 * thread alone. The mutex is not recursive: Answer and WriteHolding run with it held and must not
 * call the public accessors or Log, which take it themselves.
 */
#include "SimulatedVtqModule.h"

#include "PtyPair.h"

#include "expansion/ModbusSerial.h"
#include "foundation/IniUnit.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kTypeRegister = 195;
constexpr int kFirstConfigRegister = 101;
constexpr int kLastConfigRegister = 142;
constexpr int kFirstSaveRegister = 191;
constexpr int kLastSaveRegister = 194;
constexpr int kOutputLiveRaw = 25;
constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalAddress = 2;
constexpr std::uint8_t kIllegalValue = 3;
// A partial request is dropped after this long without a byte.
constexpr auto kStaleRequest = std::chrono::milliseconds(100);
// In milliseconds. It bounds how long an idle Run takes to notice FStop or a stale partial
// request.
constexpr int kPollInterval = 10;

// Modbus sends the high byte first: 0x03 0x21 is 0x0321, or 801. The casts matter where char is
// signed, as a byte from 0x80 up would otherwise spread its sign over the high bits.
std::uint16_t Word(const QByteArray& frame, int index) {
    return std::uint16_t(std::uint8_t(frame.at(index)) << 8 | std::uint8_t(frame.at(index + 1)));
}

void AppendWord(QByteArray& frame, std::uint16_t value) {
    frame.append(char(value >> 8));
    frame.append(char(value & 0xFF));
}

QByteArray Head(std::uint8_t address, std::uint8_t function) {
    QByteArray head;
    head.append(char(address));
    head.append(char(function));
    return head;
}

// An exception sets the top bit of the function, so function 3 answers as 0x83. With the code and
// the CRC the frame has five bytes, the shortest reply there is.
QByteArray ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    return WithCrc(Head(address, function | 0x80) + char(code));
}

std::uint8_t OtherFunction(std::uint8_t function) {
    switch (function) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 4;
    case 4:
        return 3;
    case 15:
        return 16;
    case 16:
        return 15;
    default:
        return 5;
    }
}

} // namespace

QByteArray WithCrc(QByteArray frame) {
    const std::uint16_t crc = ModbusCrc16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

SimulatedVtqModule::SimulatedVtqModule(int fd, std::uint8_t address, std::uint16_t moduleType)
    : FFd(fd), FAddress(address),
      FBitCount(moduleType == DigitalIO ? 16 : 8), FSaveKeys{DefaultVTQSaveKey1, DefaultVTQSaveKey2} {
    FInputRegisters[kTypeRegister] = moduleType;
    FInputRegisters[801] = 0x0210;
    FInputRegisters[802] = 0x1041;
    FInputRegisters[803] = 0x0012;
    FInputRegisters[804] = 0x3456;
    // Started last, once everything Run uses is in place, which is why the lines above need no
    // lock.
    FThread = std::thread([this] { Run(); });
}

SimulatedVtqModule::~SimulatedVtqModule() {
    // The flag is seen after the current poll or request, so the join can also wait out a delayed
    // reply. The descriptor is not closed here and must stay open until the join is done.
    FStop = true;
    FThread.join();
}

void SimulatedVtqModule::SetFault(TFaultSettings fault) {
    const std::lock_guard lock(FMutex);
    FFault = fault;
    FRequestsSinceFault = 0;
}

// Stops when a read brings nothing, so the descriptor must be non-blocking or the last read would
// hang.
void SimulatedVtqModule::DrainLine(int fd) {
    char chunk[512];
    while (::read(fd, chunk, sizeof chunk) > 0) {
    }
}

void SimulatedVtqModule::SetPaced(bool paced, std::chrono::microseconds replyTime) {
    const std::lock_guard lock(FMutex);
    FPaced = paced;
    FReplyTime = replyTime;
}

// Only the type and the number of bits change; the registers and bits already set keep their
// values.
void SimulatedVtqModule::SetModuleType(std::uint16_t moduleType) {
    const std::lock_guard lock(FMutex);
    FInputRegisters[kTypeRegister] = moduleType;
    FBitCount = moduleType == DigitalIO ? 16 : 8;
}

void SimulatedVtqModule::SetSaveKeys(std::uint16_t first, std::uint16_t second) {
    const std::lock_guard lock(FMutex);
    FSaveKeys[0] = first;
    FSaveKeys[1] = second;
}

void SimulatedVtqModule::SetSaveRefused(bool refused) {
    const std::lock_guard lock(FMutex);
    FSaveRefused = refused;
}

int SimulatedVtqModule::SaveCount(int commandRegister) const {
    const std::lock_guard lock(FMutex);
    const auto it = FSaves.find(commandRegister);
    return it == FSaves.end() ? 0 : it->second;
}

// The caller holds FMutex. A command register walks through its states by the value it held before
// this write: the first key is stored and arms it, the second key then counts a save and leaves 0.
void SimulatedVtqModule::WriteHolding(int number, std::uint16_t value) {
    if (number >= kFirstSaveRegister && number <= kLastSaveRegister) {
        const bool armed = FHoldingRegisters[number] == FSaveKeys[0];
        if (armed && value == FSaveKeys[1] && FSaveRefused) {
            // Taken, never completed.
        } else if (armed && value == FSaveKeys[1]) {
            ++FSaves[number];
            value = 0;
        } else if (value != FSaveKeys[0]) {
            // A word that is neither the first key nor the second key after it leaves 0xFFFF, so
            // the master does not read back what it wrote.
            value = 0xFFFF;
        }
    }
    FHoldingRegisters[number] = value;
    if (number >= kFirstConfigRegister && number <= kLastConfigRegister)
        FInputRegisters[number] = value;
    // Output 3, for example, shows at input register 25 + 3 - 1 = 27.
    if (number >= 1 && number <= 8 && FInputRegisters[kTypeRegister] == AnalogueOutput)
        FInputRegisters[kOutputLiveRaw + number - 1] = value;
}

std::uint16_t SimulatedVtqModule::HoldingRegister(int number) const {
    const std::lock_guard lock(FMutex);
    const auto it = FHoldingRegisters.find(number);
    return it == FHoldingRegisters.end() ? 0 : it->second;
}

// Sets the stored word alone: unlike a write by the master, it is not mirrored to the input
// registers and starts no save.
void SimulatedVtqModule::SetHoldingRegister(int number, std::uint16_t value) {
    const std::lock_guard lock(FMutex);
    FHoldingRegisters[number] = value;
}

std::uint16_t SimulatedVtqModule::InputRegister(int number) const {
    const std::lock_guard lock(FMutex);
    const auto it = FInputRegisters.find(number);
    return it == FInputRegisters.end() ? 0 : it->second;
}

void SimulatedVtqModule::SetInputRegister(int number, std::uint16_t value) {
    const std::lock_guard lock(FMutex);
    FInputRegisters[number] = value;
}

bool SimulatedVtqModule::Coil(int number) const {
    const std::lock_guard lock(FMutex);
    const auto it = FCoils.find(number);
    return it != FCoils.end() && it->second;
}

void SimulatedVtqModule::SetCoil(int number, bool value) {
    const std::lock_guard lock(FMutex);
    FCoils[number] = value;
}

void SimulatedVtqModule::SetDiscreteInput(int number, bool value) {
    const std::lock_guard lock(FMutex);
    FDiscreteInputs[number] = value;
}

QList<SimulatedVtqModule::TFrame> SimulatedVtqModule::Frames() const {
    const std::lock_guard lock(FMutex);
    return FFrames;
}

// Frames returns a copy taken under the lock, so the loop needs none; locking here as well would
// deadlock. Requests with a bad CRC, for another address or cut short are in the log too.
QList<QByteArray> SimulatedVtqModule::Requests() const {
    QList<QByteArray> requests;
    for (const TFrame& frame : Frames())
        if (frame.FromMaster)
            requests.append(frame.Bytes);
    return requests;
}

void SimulatedVtqModule::ClearFrames() {
    const std::lock_guard lock(FMutex);
    FFrames.clear();
}

void SimulatedVtqModule::Log(bool fromMaster, const QByteArray& bytes) {
    const std::lock_guard lock(FMutex);
    FFrames.append({fromMaster, bytes});
}

void SimulatedVtqModule::Run() {
    while (!FStop) {
        pollfd poller{FFd, POLLIN, 0};
        if (::poll(&poller, 1, kPollInterval) > 0 && (poller.revents & POLLIN)) {
            char chunk[512];
            const ssize_t n = ::read(FFd, chunk, sizeof chunk);
            if (n > 0) {
                // Keeps the time of the first byte, from which a paced reply is timed.
                if (FPending.isEmpty())
                    FPendingSince = TClock::now();
                FPending.append(chunk, n);
                FLastByte = TClock::now();
            }
        }
        // Called on every pass, also without new bytes, as a stale partial request can only be
        // noticed in silence.
        ProcessPending(TClock::now());
    }
}

// Requests other than 15 and 16 are taken as address, function, two words and CRC, 8 bytes. For 15
// and 16 the byte at index 6 gives the data bytes: two registers are 4 bytes, so 7 + 4 + 2 = 13.
int SimulatedVtqModule::RequestLength() const {
    if (FPending.size() < 2)
        return 0;
    const std::uint8_t function = std::uint8_t(FPending.at(1));
    if (function != 15 && function != 16)
        return 8;
    return FPending.size() < 7 ? 0 : 9 + std::uint8_t(FPending.at(6));
}

void SimulatedVtqModule::ProcessPending(TClock::time_point now) {
    // One read may bring several requests, so the length is worked out again after each is
    // removed.
    for (int length = RequestLength(); length > 0 && FPending.size() >= length; length = RequestLength()) {
        const QByteArray request = FPending.first(length);
        FPending.remove(0, length);
        // Taken before the reset below, since bytes left over belong to the next request and are
        // timed from now.
        const TClock::time_point arrived = FPendingSince;
        FPendingSince = now;
        Serve(request, arrived);
    }
    if (!FPending.isEmpty() && now - FLastByte > kStaleRequest) {
        Log(true, FPending);
        FPending.clear();
    }
}

void SimulatedVtqModule::Serve(const QByteArray& request, TClock::time_point arrived) {
    Log(true, request);
    // The CRC travels low byte first while Word reads high byte first, so the computed one is
    // swapped to compare: 0x1234 arrives as 34 12 and reads as 0x3412.
    const std::uint16_t crc = ModbusCrc16(QByteArrayView(request).first(request.size() - 2));
    if (std::uint8_t(request.at(0)) != FAddress ||
        Word(request, int(request.size()) - 2) != std::uint16_t(crc << 8 | crc >> 8))
        return;
    TFaultSettings fault;
    bool paced = false;
    std::chrono::microseconds replyTime{};
    {
        // The settings are copied so that the waits below run without the lock and the test can go
        // on using the module.
        const std::lock_guard lock(FMutex);
        fault = FFault;
        paced = FPaced;
        replyTime = FReplyTime;
        // With FromRequest 2, the requests counted 0 and 1 pass and the third is the first to meet
        // the fault. Every request accepted above counts, whether or not it touches the fault's
        // register.
        if (FRequestsSinceFault++ < fault.FromRequest)
            fault = {};
    }
    // A pseudo-terminal delivers at once, so the time on the line is added here. At 9600 baud and
    // 10 bits a character takes 1041 microseconds, and a request of 8 bytes 8328.
    if (paced)
        std::this_thread::sleep_until(arrived + CharacterTime() * request.size() + replyTime);
    if (!Meets(request, fault))
        fault = {};
    // Answer carries out the request before the fault is applied, so a write takes effect even
    // when its reply is spoiled or withheld.
    const QByteArray reply = ApplyFault(request, Answer(request), fault);
    if (fault.Kind == TFault::NoReply)
        return;
    if (fault.Kind == TFault::Delay)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault.Milliseconds));
    // Logged before sending, so a master that has the reply will find it in Frames.
    Log(false, reply);
    if (paced) {
        const TClock::time_point start = TClock::now();
        for (int i = 0; i < reply.size(); ++i) {
            // Each byte is due at the end of its own character, reckoned from the start so that
            // late wake-ups do not add up.
            std::this_thread::sleep_until(start + CharacterTime() * (i + 1));
            WriteAll(QByteArrayView(reply).sliced(i, 1));
        }
    } else {
        Send(reply, fault);
    }
}

QByteArray SimulatedVtqModule::Answer(const QByteArray& request) {
    const std::uint8_t function = std::uint8_t(request.at(1));
    // The frame counts from 0 and the registers from 1, so address 0x0064 is register 101.
    const int first = Word(request, 2) + 1;
    const int quantity = Word(request, 4);
    const std::lock_guard lock(FMutex);
    const bool bits = function == 1 || function == 2 || function == 5 || function == 15;
    const int limit = bits ? FBitCount : RegisterCount;
    // In functions 5 and 6 the second word is the value to write and not a quantity.
    const int count = function == 5 || function == 6 ? 1 : quantity;
    if (function == 0 || (function > 6 && function != 15 && function != 16))
        return ExceptionReply(FAddress, function, kIllegalFunction);
    // The byte count must agree with the quantity, since the loops below index the data by
    // quantity: 9 coils need (9 + 7) / 8 = 2 bytes.
    if ((function != 5 && function != 6 && (quantity < 1 || quantity > 125)) ||
        (function == 15 && std::uint8_t(request.at(6)) != (quantity + 7) / 8) ||
        (function == 16 && std::uint8_t(request.at(6)) != 2 * quantity))
        return ExceptionReply(FAddress, function, kIllegalValue);
    // The last register touched decides: two registers from 999 end at 1000 and pass, two from
    // 1000 are refused before anything is written.
    if (first + count - 1 > limit)
        return ExceptionReply(FAddress, function, kIllegalAddress);

    QByteArray reply = Head(FAddress, function);
    switch (function) {
    case 1:
    case 2: {
        std::map<int, bool>& table = function == 1 ? FCoils : FDiscreteInputs;
        QByteArray data((quantity + 7) / 8, '\0');
        // The first bit goes into the lowest bit of the first byte, so the tenth lands in byte 1,
        // bit 1. Looking up a number never set adds it as false.
        for (int i = 0; i < quantity; ++i)
            if (table[first + i])
                data[i / 8] = char(data[i / 8] | 1 << (i % 8));
        reply.append(char(data.size()));
        reply.append(data);
        break;
    }
    case 3:
    case 4: {
        std::map<int, std::uint16_t>& table = function == 3 ? FHoldingRegisters : FInputRegisters;
        reply.append(char(2 * quantity));
        for (int i = 0; i < quantity; ++i)
            AppendWord(reply, table[first + i]);
        break;
    }
    case 5:
    case 6:
        // Only 0xFF00 switches a coil on; any other word switches it off.
        if (function == 5)
            FCoils[first] = Word(request, 4) == 0xFF00;
        else
            WriteHolding(first, Word(request, 4));
        reply = request.first(6);
        break;
    case 15:
        for (int i = 0; i < quantity; ++i)
            FCoils[first + i] = (std::uint8_t(request.at(7 + i / 8)) >> (i % 8)) & 1;
        reply = request.first(6);
        break;
    default:
        // Registers are written one by one in rising order, each with its own side effects.
        for (int i = 0; i < quantity; ++i)
            WriteHolding(first + i, Word(request, 7 + 2 * i));
        reply = request.first(6);
        break;
    }
    return WithCrc(reply);
}

bool SimulatedVtqModule::Meets(const QByteArray& request, const TFaultSettings& fault) {
    if (fault.Register == 0)
        return true;
    const std::uint8_t function = std::uint8_t(request.at(1));
    const int first = Word(request, 2) + 1;
    const int count = function == 5 || function == 6 ? 1 : Word(request, 4);
    // A read of 101-108 meets a fault set on 104, as 104 lies from 101 up to but not including
    // 109.
    return fault.Register >= first && fault.Register < first + count;
}

QByteArray SimulatedVtqModule::ApplyFault(const QByteArray& request, QByteArray reply,
                                          const TFaultSettings& fault) const {
    // The reply without its CRC. Faults that alter the content get a fresh, valid CRC, so the
    // master has to catch the altered field itself.
    const QByteArray head = reply.first(reply.size() - 2);
    switch (fault.Kind) {
    case TFault::BadReplyCrc:
        reply[reply.size() - 1] = char(reply.at(reply.size() - 1) ^ 0x5A);
        return reply;
    case TFault::ExceptionReply:
        return ExceptionReply(FAddress, std::uint8_t(request.at(1)), fault.ExceptionCode);
    case TFault::ShortFrame:
        return reply.first(4);
    case TFault::OtherAddress: {
        QByteArray other = head;
        other[0] = char(FAddress + 1);
        return WithCrc(other);
    }
    case TFault::WrongFunction: {
        QByteArray other = head;
        other[1] = char(OtherFunction(std::uint8_t(request.at(1))));
        return WithCrc(other);
    }
    // The frame comes to 2 + 1 + 255 + 2 = 260 bytes, more than the 256 that Modbus RTU allows.
    case TFault::ByteCount255:
        return WithCrc(head.first(2) + char(255) + QByteArray(255, char(0xA5)));
    // Delay and SplitReply leave the bytes alone and act on the timing, in Serve and Send.
    default:
        return reply;
    }
}

void SimulatedVtqModule::Send(const QByteArray& reply, const TFaultSettings& fault) {
    if (fault.Kind != TFault::SplitReply) {
        WriteAll(reply);
        return;
    }
    WriteAll(QByteArrayView(reply).first(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(fault.Milliseconds));
    WriteAll(QByteArrayView(reply).sliced(3));
}

// A write may take only part of the bytes, so the rest is tried again, after a short wait when the
// line is full. Another error drops what is left.
void SimulatedVtqModule::WriteAll(QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(FFd, bytes.data(), std::size_t(bytes.size()));
        if (n > 0) {
            bytes = bytes.sliced(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd poller{FFd, POLLOUT, 0};
            ::poll(&poller, 1, kPollInterval);
        }
    }
}

std::chrono::microseconds SimulatedVtqModule::CharacterTime() const {
    // Asked anew each time, so a rate changed by the program counts from the next character. On
    // Linux the master descriptor reports the slave's settings. An unknown rate gives no time at
    // all, which also avoids dividing by zero.
    const TLineSettings line = ReadLineSettings(FFd);
    return std::chrono::microseconds(line.BaudRate > 0 ? 1000000LL * line.BitsPerCharacter() / line.BaudRate
                                                       : 0);
}
