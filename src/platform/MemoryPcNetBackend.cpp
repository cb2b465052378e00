/*
 * Answers the network table calls from plain vectors and applies route and address changes to
 * them. A table read or change first takes the pending failure, so an injected code is answered
 * once and leaves the tables as they were; a successful change ends by posting a notice. Notices
 * go to the sources registered in FSources, each with a pipe of its own, so one reader does not
 * use up another's. Backend and sources point at each other, and whichever is destroyed first
 * undoes the link.
 */
#include "MemoryPcNetBackend.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Each notice is one byte in a non-blocking pipe.
class TMemoryChangeSource : public IPcNetChangeSource {
public:
    explicit TMemoryChangeSource(TMemoryPcNetBackend& backend) : FBackend(&backend) {
        // Without a pipe both ends stay -1: Handle answers -1, reads give nothing and posts go
        // nowhere.
        if (::pipe2(FPipe, O_NONBLOCK | O_CLOEXEC) != 0)
            FPipe[0] = FPipe[1] = -1;
        backend.FSources.push_back(this);
    }
    ~TMemoryChangeSource() override {
        Detach();
        for (const int fd : FPipe)
            if (fd >= 0)
                ::close(fd);
    }
    TMemoryChangeSource(const TMemoryChangeSource&) = delete;
    TMemoryChangeSource& operator=(const TMemoryChangeSource&) = delete;

    int Handle() const override { return FPipe[0]; }

    std::vector<TPcNetChange> ReadChanges() override {
        std::vector<TPcNetChange> changes;
        char byte = 0;
        // An empty pipe makes the non-blocking read answer -1, which ends the loop once the
        // waiting notices are drained.
        while (::read(FPipe[0], &byte, 1) == 1)
            changes.push_back(byte == 'A' ? TPcNetChange::Address : TPcNetChange::Route);
        return changes;
    }

    void Post(TPcNetChange change) const {
        const char byte = change == TPcNetChange::Address ? 'A' : 'R';
        // The write end is non-blocking too, so a full pipe makes the write fail rather than stall
        // the caller.
        [[maybe_unused]] const auto written = ::write(FPipe[1], &byte, 1);
    }

    // Called from both destructors; once FBackend is null a second call returns without touching a
    // backend that may be gone.
    void Detach() {
        if (!FBackend)
            return;
        auto& sources = FBackend->FSources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
        FBackend = nullptr;
    }

private:
    TMemoryPcNetBackend* FBackend;
    int FPipe[2] = {-1, -1};
};

TMemoryPcNetBackend::~TMemoryPcNetBackend() {
    // Detach erases the source from FSources, which would invalidate an iterator, so the last one
    // is taken until none remain.
    while (!FSources.empty())
        FSources.back()->Detach();
}

void TMemoryPcNetBackend::PostChange(TPcNetChange change) {
    for (const TMemoryChangeSource* source : FSources)
        source->Post(change);
}

int TMemoryPcNetBackend::TakeFailure() {
    const int code = FFailNext;
    FFailNext = 0;
    return code;
}

template <class Row> int TMemoryPcNetBackend::Read(const std::vector<Row>& table, std::vector<Row>& rows) {
    // Emptied before the failure check, so a failed read leaves no old rows with the caller.
    rows.clear();
    if (const int code = TakeFailure())
        return code;
    rows = table;
    return pnrOk;
}

int TMemoryPcNetBackend::GetIpForwardTable(TMibIpForwardRowArray& rows) {
    const int code = Read(Routes, rows);
    // Only a successful read of an empty table becomes pnrNoData; an injected code passes through
    // unchanged.
    return code == pnrOk && rows.empty() ? int(pnrNoData) : code;
}

int TMemoryPcNetBackend::GetIfTable(std::vector<TMibIfRow>& rows) {
    return Read(Interfaces, rows);
}

int TMemoryPcNetBackend::GetAdaptersInfo(std::vector<TIpAdapterInfo>& adapters) {
    return Read(Adapters, adapters);
}

int TMemoryPcNetBackend::GetIpAddrTable(std::vector<TMibIpAddrRow>& rows) {
    return Read(Addresses, rows);
}

int TMemoryPcNetBackend::GetIpNetTable(std::vector<TMibIpNetRow>& rows) {
    return Read(Neighbours, rows);
}

int TMemoryPcNetBackend::CreateIpForwardEntry(const TMibIpForwardRow& row) {
    if (const int code = TakeFailure())
        return code;
    // Compares whole rows, so a route that differs only in Metric1 is a new entry.
    if (std::find(Routes.begin(), Routes.end(), row) != Routes.end())
        return EEXIST;
    Routes.push_back(row);
    PostChange(TPcNetChange::Route);
    return pnrOk;
}

int TMemoryPcNetBackend::DeleteIpForwardEntry(const TMibIpForwardRow& row) {
    if (const int code = TakeFailure())
        return code;
    // Unlike the duplicate check on creation, only these five fields count, and one call erases
    // just the first match.
    const auto found = std::find_if(Routes.begin(), Routes.end(), [&](const TMibIpForwardRow& r) {
        return r.Dest == row.Dest && r.Mask == row.Mask && r.NextHop == row.NextHop &&
               r.IfIndex == row.IfIndex && r.Metric1 == row.Metric1;
    });
    if (found == Routes.end())
        return ESRCH;
    Routes.erase(found);
    PostChange(TPcNetChange::Route);
    return pnrOk;
}

bool TMemoryPcNetBackend::HasInterface(std::uint32_t ifIndex) const {
    return std::any_of(Interfaces.begin(), Interfaces.end(),
                       [&](const TMibIfRow& row) { return row.Index == ifIndex; });
}

void TMemoryPcNetBackend::RemoveAddresses(std::uint32_t ifIndex) {
    Addresses.erase(std::remove_if(Addresses.begin(), Addresses.end(),
                                   [&](const TMibIpAddrRow& row) { return row.Index == ifIndex; }),
                    Addresses.end());
}

int TMemoryPcNetBackend::TakeAddressChangeFailure(std::uint32_t ifIndex) {
    // The one-time failure goes before AddressChangeResult, which stays in force until it is set
    // back to 0; the link is looked up last.
    if (const int code = TakeFailure())
        return code;
    if (AddressChangeResult != 0)
        return AddressChangeResult;
    return HasInterface(ifIndex) ? int(pnrOk) : -1;
}

int TMemoryPcNetBackend::SetInterfaceAddress(std::uint32_t ifIndex, std::uint32_t address,
                                             std::uint32_t mask) {
    if (const int code = TakeAddressChangeFailure(ifIndex))
        return code;
    RemoveAddresses(ifIndex);
    Addresses.push_back({address, ifIndex, mask, (address & mask) | ~mask});
    PostChange(TPcNetChange::Address);
    return pnrOk;
}

int TMemoryPcNetBackend::ClearInterfaceAddresses(std::uint32_t ifIndex) {
    if (const int code = TakeAddressChangeFailure(ifIndex))
        return code;
    RemoveAddresses(ifIndex);
    PostChange(TPcNetChange::Address);
    return pnrOk;
}

std::unique_ptr<IPcNetChangeSource> TMemoryPcNetBackend::OpenChangeSource() {
    if (!FSourceAvailable)
        return nullptr;
    // The caller owns the source; FSources holds a bare pointer that the source's destructor takes
    // out.
    return std::make_unique<TMemoryChangeSource>(*this);
}
