/*
 * Reads and changes the Linux kernel's IPv4 routes, addresses and neighbours and its network links
 * through libnl, and presents them as table rows. Each table read or change opens its own
 * TRouteSocket, so nothing is carried from one call to the next. Reads fill a libnl cache, copy
 * what they need into rows and sort them; changes go through ChangeRoute or ChangeLink. Failures
 * pass through TRouteSocket::Result, which prefers the kernel's own errno. Change notices take a
 * separate path, a plain netlink socket owned by TNetlinkChangeSource. Address words are in
 * network order, so they pass through SwapIPv4 before being compared by size.
 */
#include "NetlinkPcNetBackend.h"

#include <netlink/errno.h>
#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/neighbour.h>
#include <netlink/route/route.h>
#include <netlink/socket.h>

#include <linux/if_addr.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <tuple>

namespace {

struct TSocketFree {
    void operator()(nl_sock* sock) const { nl_socket_free(sock); }
};
struct TCacheFree {
    void operator()(nl_cache* cache) const { nl_cache_free(cache); }
};
// Gives up one reference instead of freeing outright; the route goes when the last reference does,
// together with the next hops added to it.
struct TRouteFree {
    void operator()(rtnl_route* route) const { rtnl_route_put(route); }
};
struct TAddrFree {
    void operator()(nl_addr* addr) const { nl_addr_put(addr); }
};
// Serves links and addresses alike, which are held through their common nl_object base.
struct TObjectFree {
    void operator()(nl_object* object) const { nl_object_put(object); }
};
using TCachePtr = std::unique_ptr<nl_cache, TCacheFree>;
using TAddrPtr = std::unique_ptr<nl_addr, TAddrFree>;

// The errno of a libnl error that the kernel did not report itself.
int ErrnoFromNlError(int nlError) {
    // libnl returns its codes negated, while its constants are positive; either sign is accepted
    // here.
    switch (nlError < 0 ? -nlError : nlError) {
    case NLE_NOMEM:
        return ENOMEM;
    case NLE_PERM:
        return EPERM;
    case NLE_NOACCESS:
        return EACCES;
    case NLE_EXIST:
        return EEXIST;
    case NLE_INVAL:
        return EINVAL;
    case NLE_RANGE:
        return ERANGE;
    case NLE_OPNOTSUPP:
        return EOPNOTSUPP;
    case NLE_AF_NOSUPPORT:
        return EAFNOSUPPORT;
    case NLE_PROTO_MISMATCH:
        return EPROTONOSUPPORT;
    case NLE_OBJ_NOTFOUND:
        return ESRCH;
    case NLE_BUSY:
        return EBUSY;
    case NLE_NODEV:
        return ENODEV;
    case NLE_NOADDR:
        return EADDRNOTAVAIL;
    case NLE_AGAIN:
        return EAGAIN;
    case NLE_INTR:
        return EINTR;
    case NLE_BAD_SOCK:
        return EBADF;
    case NLE_MSGSIZE:
        return EMSGSIZE;
    // A libnl code without an entry above is reported as a general input/output error.
    default:
        return EIO;
    }
}

// A connected routing socket that keeps the errno of the kernel's last error answer.
class TRouteSocket {
public:
    int Open() {
        FSock.reset(nl_socket_alloc());
        if (!FSock)
            return ENOMEM;
        // Installed before the first request, so no kernel answer is missed. The callback keeps
        // the address of FKernelError, so this object must stay where it is once it is open.
        nl_socket_modify_err_cb(FSock.get(), NL_CB_CUSTOM, &KeepKernelError, &FKernelError);
        return Result(nl_connect(FSock.get(), NETLINK_ROUTE));
    }
    nl_sock* Get() const { return FSock.get(); }
    // The result code of a libnl answer.
    int Result(int nlResult) {
        // Zero and positive values both mean success; some libnl calls return a count.
        if (nlResult >= 0)
            return pnrOk;
        // The kernel's errno is more exact, because libnl folds several errno values into one
        // code. Failures without a kernel answer, such as a failed connect, fall back to the
        // translation.
        const int error = FKernelError ? FKernelError : ErrnoFromNlError(nlResult);
        // Cleared because the socket serves several requests; otherwise a later failure inside
        // libnl would be reported with this old errno.
        FKernelError = 0;
        return PcNetResultFromErrno(error);
    }

private:
    // The kernel sends its errno negated, so an answer of -17 is kept as 17.
    static int KeepKernelError(sockaddr_nl*, nlmsgerr* answer, void* arg) {
        *static_cast<int*>(arg) = answer->error < 0 ? -answer->error : answer->error;
        // Ends the receive, and libnl then returns a failure to the caller, which brings Result to
        // the kept errno.
        return NL_STOP;
    }

    std::unique_ptr<nl_sock, TSocketFree> FSock;
    // The pending kernel errno as a positive number; 0 means that the kernel has reported none
    // since the last failure.
    int FKernelError = 0;
};

template <class Alloc> int ReadCache(TRouteSocket& socket, TCachePtr& cache, Alloc alloc) {
    // Starts as null, so a failing alloc that stores nothing leaves the cache pointer empty.
    nl_cache* raw = nullptr;
    const int code = socket.Result(alloc(socket.Get(), &raw));
    cache.reset(raw);
    return code;
}

// The objects still belong to the cache: fn may keep their pointers only while the cache lives.
// The cast works because libnl's concrete objects begin with the common object header.
template <class Object, class Fn> void ForEach(nl_cache* cache, Fn fn) {
    for (nl_object* object = nl_cache_get_first(cache); object; object = nl_cache_get_next(object))
        fn(reinterpret_cast<Object*>(object));
}

// A missing address and one shorter than four bytes both give 0, which the callers treat as having
// no address.
std::uint32_t AddressWord(nl_addr* addr) {
    return addr && nl_addr_get_len(addr) >= 4 ? NetworkWordFromBytes(nl_addr_get_binary_addr(addr)) : 0;
}

QByteArray AddressBytes(nl_addr* addr) {
    if (!addr)
        return {};
    return QByteArray(static_cast<const char*>(nl_addr_get_binary_addr(addr)), int(nl_addr_get_len(addr)));
}

std::uint32_t MaskWord(int prefixLength) {
    const std::uint32_t host = prefixLength <= 0 ? 0 : 0xFFFFFFFFu << (32 - std::min(prefixLength, 32));
    return SwapIPv4(host);
}

// The prefix length of a contiguous mask; -1 otherwise.
int PrefixLength(std::uint32_t maskWord) {
    const std::uint32_t host = SwapIPv4(maskWord);
    const int length = std::countl_one(host);
    return (length == 32 || host << length == 0) ? length : -1;
}

QByteArray Text(const char* text) {
    return text ? QByteArray(text) : QByteArray();
}

// The alias of a link, else its name.
QByteArray LinkDescription(rtnl_link* link) {
    const QByteArray alias = Text(rtnl_link_get_ifalias(link));
    return alias.isEmpty() ? Text(rtnl_link_get_name(link)) : alias;
}

// Opens the socket and reads every link into the cache.
int ReadLinks(TRouteSocket& socket, TCachePtr& cache) {
    // The socket stays open after the read, so ChangeLink can send its changes over the same one.
    if (const int code = socket.Open())
        return code;
    const auto alloc = [](nl_sock* sock, nl_cache** result) {
        return rtnl_link_alloc_cache(sock, AF_UNSPEC, result);
    };
    return ReadCache(socket, cache, alloc);
}

// Every link in the order of its index.
template <class Fn> int ForEachLink(Fn fn) {
    TRouteSocket socket;
    TCachePtr cache;
    if (const int code = ReadLinks(socket, cache))
        return code;
    // Holds borrowed pointers into the cache, which lives until this function returns. Sorting the
    // pointers leaves the cache itself alone.
    std::vector<rtnl_link*> links;
    ForEach<rtnl_link>(cache.get(), [&](rtnl_link* link) { links.push_back(link); });
    std::sort(links.begin(), links.end(),
              [](rtnl_link* a, rtnl_link* b) { return rtnl_link_get_ifindex(a) < rtnl_link_get_ifindex(b); });
    for (rtnl_link* link : links)
        fn(link);
    return pnrOk;
}

int ReadAddresses(TRouteSocket& socket, std::vector<TMibIpAddrRow>& rows) {
    TCachePtr cache;
    if (const int code = ReadCache(socket, cache, rtnl_addr_alloc_cache))
        return code;
    // The dump covers other address families too; only the IPv4 entries become rows.
    ForEach<rtnl_addr>(cache.get(), [&](rtnl_addr* addr) {
        if (rtnl_addr_get_family(addr) != AF_INET)
            return;
        TMibIpAddrRow row;
        row.Addr = AddressWord(rtnl_addr_get_local(addr));
        row.Index = std::uint32_t(rtnl_addr_get_ifindex(addr));
        row.Mask = MaskWord(rtnl_addr_get_prefixlen(addr));
        row.BCastAddr = AddressWord(rtnl_addr_get_broadcast(addr));
        rows.push_back(row);
    });
    std::sort(rows.begin(), rows.end(), [](const TMibIpAddrRow& a, const TMibIpAddrRow& b) {
        return std::tuple(SwapIPv4(a.Addr), a.Index) < std::tuple(SwapIPv4(b.Addr), b.Index);
    });
    return pnrOk;
}

// A direct route's next hop: its preferred source, else the interface's address in the route's network,
// else the interface's first address.
std::uint32_t DirectNextHop(rtnl_route* route, const TMibIpForwardRow& row,
                            const std::vector<TMibIpAddrRow>& addresses) {
    if (const std::uint32_t source = AddressWord(rtnl_route_get_pref_src(route)))
        return source;
    std::uint32_t first = 0;
    for (const TMibIpAddrRow& address : addresses) {
        if (address.Index != row.IfIndex)
            continue;
        if ((address.Addr & row.Mask) == row.Dest)
            return address.Addr;
        if (!first)
            first = address.Addr;
    }
    // Still 0 when the interface has no IPv4 address.
    return first;
}

void AppendRouteRows(rtnl_route* route, const std::vector<TMibIpAddrRow>& addresses,
                     TMibIpForwardRowArray& rows) {
    // Leaves out the other routing tables and types such as local and broadcast routes, which the
    // kernel keeps for its own addresses.
    if (rtnl_route_get_family(route) != AF_INET || rtnl_route_get_table(route) != RT_TABLE_MAIN ||
        rtnl_route_get_type(route) != RTN_UNICAST)
        return;
    nl_addr* const dst = rtnl_route_get_dst(route);
    TMibIpForwardRow base;
    // A route without a destination is a default route and gets mask 0 and destination 0.
    base.Mask = MaskWord(dst ? int(nl_addr_get_prefixlen(dst)) : 0);
    base.Dest = AddressWord(dst) & base.Mask;
    base.Proto = rtnl_route_get_protocol(route) == RTPROT_KERNEL ? 2 : 3;
    base.Metric1 = rtnl_route_get_priority(route);
    // The kernel route supplies only its priority, as Metric1; the other four metrics get this
    // filler.
    base.Metric2 = base.Metric3 = base.Metric4 = base.Metric5 = 0xFFFFFFFFu;
    // A multipath route gives one row for each of its next hops, alike in destination, mask and
    // metric. A route without next hops gives no row.
    for (int i = 0; i < rtnl_route_get_nnexthops(route); ++i) {
        rtnl_nexthop* const hop = rtnl_route_nexthop_n(route, i);
        TMibIpForwardRow row = base;
        row.IfIndex = std::uint32_t(rtnl_route_nh_get_ifindex(hop));
        row.NextHop = AddressWord(rtnl_route_nh_get_gateway(hop));
        // Must be decided before NextHop is filled in below: afterwards a direct route has a
        // non-zero NextHop too and could no longer be told from one through a gateway.
        row.Type = row.NextHop ? 4 : 3;
        if (!row.NextHop)
            row.NextHop = DirectNextHop(route, row, addresses);
        rows.push_back(row);
    }
}

// The route of a row, ready to be added (protocol static) or deleted (any protocol).
std::unique_ptr<rtnl_route, TRouteFree> RouteOfRow(const TMibIpForwardRow& row, std::uint8_t protocol) {
    std::unique_ptr<rtnl_route, TRouteFree> route(rtnl_route_alloc());
    if (!route)
        return route;
    std::uint8_t octets[4];
    NetworkWordToBytes(row.Dest & row.Mask, octets);
    const TAddrPtr dst(nl_addr_build(AF_INET, octets, 4));
    nl_addr_set_prefixlen(dst.get(), PrefixLength(row.Mask));
    rtnl_route_set_family(route.get(), AF_INET);
    rtnl_route_set_table(route.get(), RT_TABLE_MAIN);
    rtnl_route_set_type(route.get(), RTN_UNICAST);
    rtnl_route_set_protocol(route.get(), protocol);
    rtnl_route_set_dst(route.get(), dst.get());
    rtnl_route_set_priority(route.get(), row.Metric1);
    // AppendRouteRows puts the interface's own address into NextHop for a direct route, with type
    // 3. Testing the type as well keeps that address from being sent as a gateway when such a row
    // is passed back for deletion.
    const bool viaGateway = row.Type != 3 && row.NextHop != 0;
    // A direct route reaches only hosts on its own link; one through a gateway may lead anywhere.
    rtnl_route_set_scope(route.get(), viaGateway ? RT_SCOPE_UNIVERSE : RT_SCOPE_LINK);
    rtnl_nexthop* const hop = rtnl_route_nh_alloc();
    rtnl_route_nh_set_ifindex(hop, int(row.IfIndex));
    if (viaGateway) {
        NetworkWordToBytes(row.NextHop, octets);
        const TAddrPtr gateway(nl_addr_build(AF_INET, octets, 4));
        rtnl_route_nh_set_gateway(hop, gateway.get());
    }
    // The route takes over the hop and releases it with itself, so the hop has no owner of its own
    // here.
    rtnl_route_add_nexthop(route.get(), hop);
    return route;
}

template <class Change> int ChangeRoute(const TMibIpForwardRow& row, std::uint8_t protocol, Change change) {
    // Checked before a socket is opened, because RouteOfRow uses the prefix length without testing
    // it and must not get -1.
    if (PrefixLength(row.Mask) < 0)
        return pnrInvalidParameter;
    TRouteSocket socket;
    if (const int code = socket.Open())
        return code;
    const auto route = RouteOfRow(row, protocol);
    if (!route)
        return ENOMEM;
    return socket.Result(change(socket.Get(), route.get()));
}

// Runs the change on the link of the index over a routing socket; -1 when there is no such link.
template <class Change> int ChangeLink(std::uint32_t ifIndex, Change change) {
    TRouteSocket socket;
    TCachePtr cache;
    if (const int code = ReadLinks(socket, cache))
        return code;
    // The lookup returns a counted reference, so the link is held by its own pointer besides the
    // cache.
    const std::unique_ptr<nl_object, TObjectFree> link(
        reinterpret_cast<nl_object*>(rtnl_link_get(cache.get(), int(ifIndex))));
    // The change runs on the socket that read the links and must not keep the link, which is
    // released on return.
    return link ? change(socket, link.get()) : -1;
}

// Removes the link's IPv4 addresses that the predicate picks.
template <class Pick> int RemoveAddresses(TRouteSocket& socket, std::uint32_t ifIndex, Pick pick) {
    TCachePtr cache;
    if (const int code = ReadCache(socket, cache, rtnl_addr_alloc_cache))
        return code;
    // Picks first and deletes afterwards, so the predicate has seen every IPv4 address of the link
    // before the first one goes. The pointers are borrowed from the cache above.
    std::vector<rtnl_addr*> doomed;
    ForEach<rtnl_addr>(cache.get(), [&](rtnl_addr* addr) {
        if (rtnl_addr_get_family(addr) == AF_INET && std::uint32_t(rtnl_addr_get_ifindex(addr)) == ifIndex &&
            pick(addr))
            doomed.push_back(addr);
    });
    for (rtnl_addr* addr : doomed) {
        // The first failure ends the loop; addresses deleted before it stay deleted.
        if (const int code = socket.Result(rtnl_addr_delete(socket.Get(), addr, 0)))
            return code;
    }
    return pnrOk;
}

int AddAddress(TRouteSocket& socket, std::uint32_t ifIndex, std::uint32_t address, int prefixLength) {
    std::uint8_t octets[4];
    NetworkWordToBytes(address, octets);
    const TAddrPtr local(nl_addr_build(AF_INET, octets, 4));
    std::unique_ptr<nl_object, TObjectFree> addr(reinterpret_cast<nl_object*>(rtnl_addr_alloc()));
    // Both allocations are tested together before either object is used; whichever succeeded is
    // released on return.
    if (!local || !addr)
        return ENOMEM;
    auto* raw = reinterpret_cast<rtnl_addr*>(addr.get());
    nl_addr_set_prefixlen(local.get(), prefixLength);
    rtnl_addr_set_ifindex(raw, int(ifIndex));
    rtnl_addr_set_local(raw, local.get());
    rtnl_addr_set_prefixlen(raw, prefixLength);
    return socket.Result(rtnl_addr_add(socket.Get(), raw, 0));
}

int SetLinkUp(TRouteSocket& socket, nl_object* link) {
    std::unique_ptr<nl_object, TObjectFree> change(reinterpret_cast<nl_object*>(rtnl_link_alloc()));
    if (!change)
        return ENOMEM;
    // The change object carries nothing but the up flag, so the link's other settings are not part
    // of the request.
    rtnl_link_set_flags(reinterpret_cast<rtnl_link*>(change.get()), IFF_UP);
    return socket.Result(rtnl_link_change(socket.Get(), reinterpret_cast<rtnl_link*>(link),
                                          reinterpret_cast<rtnl_link*>(change.get()), 0));
}

// Notices from a routing socket joined to the IPv4 address and route groups.
class TNetlinkChangeSource : public IPcNetChangeSource {
public:
    explicit TNetlinkChangeSource(int fd) : FFd(fd) {}
    ~TNetlinkChangeSource() override { ::close(FFd); }
    // A copy would close the same descriptor a second time.
    TNetlinkChangeSource(const TNetlinkChangeSource&) = delete;
    TNetlinkChangeSource& operator=(const TNetlinkChangeSource&) = delete;

    // For the caller to wait on; the descriptor remains the property of this object.
    int Handle() const override { return FFd; }

    std::vector<TPcNetChange> ReadChanges() override {
        std::vector<TPcNetChange> changes;
        // Bounded: what arrives later wakes the reader again.
        for (int datagram = 0; datagram < 64; ++datagram) {
            // Returns at once when nothing is queued, so the loop drains what is there without
            // blocking.
            const ssize_t size = ::recv(FFd, FBuffer, sizeof FBuffer, MSG_DONTWAIT);
            if (size < 0 && errno == EINTR)
                continue;
            // The kernel had to drop notices because the socket's queue was full. Which ones is
            // unknown, so both kinds are reported and the reader can refresh everything.
            if (size < 0 && errno == ENOBUFS) {
                changes.push_back(TPcNetChange::Address);
                changes.push_back(TPcNetChange::Route);
                continue;
            }
            // The normal end is an empty queue, reported as EAGAIN; other errors end the reading
            // as well, and what was gathered so far is returned.
            if (size <= 0)
                break;
            AppendChanges(int(size), changes);
        }
        // Repeats are kept: three route messages give three Route entries.
        return changes;
    }

private:
    // The datagram's messages, walked as NLMSG_OK and NLMSG_NEXT walk them, in sizes without a sign.
    void AppendChanges(int size, std::vector<TPcNetChange>& changes) const {
        const auto total = static_cast<std::size_t>(size);
        // The aligned step can pass the end: a last message of 50 bytes moves the offset to 52.
        // The first test must therefore come before the subtraction, which would wrap around to a
        // huge value.
        for (std::size_t offset = 0; offset < total && total - offset >= sizeof(nlmsghdr);) {
            const auto* header = reinterpret_cast<const nlmsghdr*>(FBuffer + offset);
            // A length below the header's size could leave the offset where it is and loop
            // forever; one beyond the remaining bytes would reach past the datagram. Either ends
            // the walk, and changes found before it are kept.
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > total - offset)
                break;
            offset += NLMSG_ALIGN(header->nlmsg_len);
            switch (header->nlmsg_type) {
            case RTM_NEWADDR:
            case RTM_DELADDR:
                changes.push_back(TPcNetChange::Address);
                break;
            case RTM_NEWROUTE:
            case RTM_DELROUTE:
                changes.push_back(TPcNetChange::Route);
                break;
            default:
                break;
            }
        }
    }

    int FFd;
    // Aligned because AppendChanges reads message headers in place. ReadChanges overwrites it with
    // each datagram, so one object must not be read from two threads at once.
    alignas(nlmsghdr) char FBuffer[32768];
};

} // namespace

// Folds the errno values for an unsupported operation, family or protocol into one result. Apart
// from EINVAL, the rest pass through, so callers can receive plain errno numbers as well as pnr
// codes.
int PcNetResultFromErrno(int error) {
    switch (error) {
    case EOPNOTSUPP:
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT:
        return pnrNotSupported;
    case EINVAL:
        return pnrInvalidParameter;
    default:
        return error;
    }
}

int TNetlinkPcNetBackend::GetIpForwardTable(TMibIpForwardRowArray& rows) {
    rows.clear();
    TRouteSocket socket;
    if (const int code = socket.Open())
        return code;
    // Read before the routes because DirectNextHop needs the interfaces' addresses to fill in
    // direct routes.
    std::vector<TMibIpAddrRow> addresses;
    if (const int code = ReadAddresses(socket, addresses))
        return code;
    TCachePtr cache;
    const auto alloc = [](nl_sock* sock, nl_cache** result) {
        return rtnl_route_alloc_cache(sock, AF_INET, 0, result);
    };
    if (const int code = ReadCache(socket, cache, alloc))
        return code;
    ForEach<rtnl_route>(cache.get(), [&](rtnl_route* route) { AppendRouteRows(route, addresses, rows); });
    // An empty route table is reported as a result of its own, unlike in the other table reads,
    // which return success with no rows.
    if (rows.empty())
        return pnrNoData;
    // Orders by destination, mask, metric and next hop in dotted order, so default routes come
    // first. Being stable, the sort keeps rows that agree in these four in the order the kernel
    // gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const TMibIpForwardRow& a, const TMibIpForwardRow& b) {
        return std::tuple(SwapIPv4(a.Dest), SwapIPv4(a.Mask), a.Metric1, SwapIPv4(a.NextHop)) <
               std::tuple(SwapIPv4(b.Dest), SwapIPv4(b.Mask), b.Metric1, SwapIPv4(b.NextHop));
    });
    return pnrOk;
}

int TNetlinkPcNetBackend::GetIfTable(std::vector<TMibIfRow>& rows) {
    rows.clear();
    return ForEachLink([&](rtnl_link* link) {
        TMibIfRow row;
        row.Index = std::uint32_t(rtnl_link_get_ifindex(link));
        row.Descr = LinkDescription(link);
        row.Mtu = rtnl_link_get_mtu(link);
        // Empty for a link that has no hardware address.
        row.PhysAddr = AddressBytes(rtnl_link_get_addr(link));
        rows.push_back(row);
    });
}

int TNetlinkPcNetBackend::GetAdaptersInfo(std::vector<TIpAdapterInfo>& adapters) {
    adapters.clear();
    return ForEachLink([&](rtnl_link* link) {
        TIpAdapterInfo adapter;
        adapter.Index = std::uint32_t(rtnl_link_get_ifindex(link));
        adapter.AdapterName = Text(rtnl_link_get_name(link));
        adapter.Description = LinkDescription(link);
        adapter.Address = AddressBytes(rtnl_link_get_addr(link));
        adapter.Type = rtnl_link_get_arptype(link);
        adapters.push_back(adapter);
    });
}

int TNetlinkPcNetBackend::GetIpAddrTable(std::vector<TMibIpAddrRow>& rows) {
    rows.clear();
    TRouteSocket socket;
    if (const int code = socket.Open())
        return code;
    return ReadAddresses(socket, rows);
}

int TNetlinkPcNetBackend::GetIpNetTable(std::vector<TMibIpNetRow>& rows) {
    rows.clear();
    TRouteSocket socket;
    if (const int code = socket.Open())
        return code;
    TCachePtr cache;
    if (const int code = ReadCache(socket, cache, rtnl_neigh_alloc_cache))
        return code;
    ForEach<rtnl_neigh>(cache.get(), [&](rtnl_neigh* neigh) {
        if (rtnl_neigh_get_family(neigh) != AF_INET)
            return;
        TMibIpNetRow row;
        row.Index = std::uint32_t(rtnl_neigh_get_ifindex(neigh));
        row.PhysAddr = AddressBytes(rtnl_neigh_get_lladdr(neigh));
        row.Addr = AddressWord(rtnl_neigh_get_dst(neigh));
        const int state = rtnl_neigh_get_state(neigh);
        // The first match decides: permanent entries and those that need no resolution give 4,
        // failed or unfinished ones 2, and the remaining states, such as reachable or stale, 3.
        row.Type = state & (NUD_PERMANENT | NUD_NOARP) ? 4 : state & (NUD_FAILED | NUD_INCOMPLETE) ? 2 : 3;
        rows.push_back(row);
    });
    std::sort(rows.begin(), rows.end(), [](const TMibIpNetRow& a, const TMibIpNetRow& b) {
        return std::tuple(a.Index, SwapIPv4(a.Addr)) < std::tuple(b.Index, SwapIPv4(b.Addr));
    });
    return pnrOk;
}

int TNetlinkPcNetBackend::CreateIpForwardEntry(const TMibIpForwardRow& row) {
    return ChangeRoute(row, RTPROT_STATIC, [](nl_sock* sock, rtnl_route* route) {
        // With this flag the kernel refuses a route that already exists, which comes back as
        // EEXIST, instead of leaving two or replacing the old one.
        return rtnl_route_add(sock, route, NLM_F_EXCL);
    });
}

int TNetlinkPcNetBackend::DeleteIpForwardEntry(const TMibIpForwardRow& row) {
    // No protocol is named, so routes set up by other programs or by the kernel can be deleted
    // too.
    return ChangeRoute(row, RTPROT_UNSPEC,
                       [](nl_sock* sock, rtnl_route* route) { return rtnl_route_delete(sock, route, 0); });
}

int TNetlinkPcNetBackend::SetInterfaceAddress(std::uint32_t ifIndex, std::uint32_t address,
                                              std::uint32_t mask) {
    const int prefixLength = PrefixLength(mask);
    if (prefixLength < 0)
        return pnrInvalidParameter;
    return ChangeLink(ifIndex, [&](TRouteSocket& socket, nl_object* link) {
        bool present = false;
        const int removed = RemoveAddresses(socket, ifIndex, [&](rtnl_addr* addr) {
            const bool same = AddressWord(rtnl_addr_get_local(addr)) == address &&
                              int(rtnl_addr_get_prefixlen(addr)) == prefixLength;
            // The predicate also records whether the wanted address was seen, which is known only
            // after RemoveAddresses has returned.
            present = present || same;
            return !same;
        });
        if (removed)
            return removed;
        if (!present) {
            // The old addresses are already gone here, so a failure leaves the link without an
            // IPv4 address.
            if (const int added = AddAddress(socket, ifIndex, address, prefixLength))
                return added;
        }
        // Done even when the address was already there, since the link may be down.
        return SetLinkUp(socket, link);
    });
}

int TNetlinkPcNetBackend::ClearInterfaceAddresses(std::uint32_t ifIndex) {
    return ChangeLink(ifIndex, [&](TRouteSocket& socket, nl_object*) {
        return RemoveAddresses(socket, ifIndex, [](rtnl_addr* addr) {
            // Addresses with a limited lifetime, such as those a DHCP client usually sets, lack
            // this flag and stay.
            return (rtnl_addr_get_flags(addr) & IFA_F_PERMANENT) != 0;
        });
    });
}

std::unique_ptr<IPcNetChangeSource> TNetlinkPcNetBackend::OpenChangeSource() {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return nullptr;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // The groups are joined by the bind itself, so notices are queued from then on, before the
    // first ReadChanges.
    address.nl_groups = RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // No object owns the descriptor yet, so it had to be closed by hand; the caller sees only
        // a null pointer, without the errno.
        return nullptr;
    }
    return std::make_unique<TNetlinkChangeSource>(fd);
}
