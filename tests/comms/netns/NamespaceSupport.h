// Network namespaces of a test's own: entering one and making its links and addresses.
#pragma once

#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/link/veth.h>
#include <netlink/socket.h>

#include <net/if.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

// The exit code CTest counts as a skipped test.
inline constexpr int SkipCode = 77;

inline bool WriteFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

// Enters a new user and network namespace, mapping the caller to root there; the reason when it cannot.
// Call it before any thread starts: a process with threads cannot enter a user namespace.
inline std::string EnterNamespaces() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET) failed: ") + std::strerror(errno);
    WriteFile("/proc/self/setgroups", "deny");
    if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "the user namespace's id maps cannot be written";
    return {};
}

// The namespace's links and addresses, made through libnl.
class TNamespaceLinks {
public:
    TNamespaceLinks() : FSock(nl_socket_alloc()) { nl_connect(FSock, NETLINK_ROUTE); }
    ~TNamespaceLinks() { nl_socket_free(FSock); }
    TNamespaceLinks(const TNamespaceLinks&) = delete;
    TNamespaceLinks& operator=(const TNamespaceLinks&) = delete;

    int AddVethPair(const char* name, const char* peer) {
        return rtnl_link_veth_add(FSock, name, peer, getpid());
    }

    int SetUp(const char* name) {
        rtnl_link* link = nullptr;
        int result = rtnl_link_get_kernel(FSock, 0, name, &link);
        if (result < 0)
            return result;
        rtnl_link* change = rtnl_link_alloc();
        rtnl_link_set_flags(change, IFF_UP);
        result = rtnl_link_change(FSock, link, change, 0);
        rtnl_link_put(change);
        rtnl_link_put(link);
        return result;
    }

    bool IsUp(const char* name) {
        rtnl_link* link = nullptr;
        if (rtnl_link_get_kernel(FSock, 0, name, &link) < 0)
            return false;
        const bool up = (rtnl_link_get_flags(link) & IFF_UP) != 0;
        rtnl_link_put(link);
        return up;
    }

    int AddAddress(const char* name, const char* address, int prefixLength) {
        nl_addr* local = nullptr;
        if (const int result = nl_addr_parse(address, AF_INET, &local); result < 0)
            return result;
        rtnl_addr* addr = rtnl_addr_alloc();
        rtnl_addr_set_ifindex(addr, int(if_nametoindex(name)));
        rtnl_addr_set_local(addr, local);
        rtnl_addr_set_prefixlen(addr, prefixLength);
        const int result = rtnl_addr_add(FSock, addr, 0);
        rtnl_addr_put(addr);
        nl_addr_put(local);
        return result;
    }

    // A veth link "scan0" (its peer "scan1" up as well) carrying the addresses, every one with the prefix,
    // and the loopback link up, over which the namespace reaches its own addresses; false on a failure.
    bool MakeScanNetwork(std::initializer_list<const char*> addresses, int prefixLength) {
        if (AddVethPair("scan0", "scan1") < 0 || SetUp("lo") < 0 || SetUp("scan0") < 0 || SetUp("scan1") < 0)
            return false;
        for (const char* address : addresses) {
            if (AddAddress("scan0", address, prefixLength) < 0)
                return false;
        }
        return true;
    }

private:
    nl_sock* FSock;
};
