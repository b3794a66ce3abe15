#pragma once

#include <QtGlobal>

namespace qv::net {

// Keeps the last descriptors below the process's limit for everything but
// new connections: the threads that Qt starts (each with a wake-up descriptor
// of its event loop), pipes, the files the user saves, the printer, the
// language box. A listener asks before it takes a connection in, and leaves
// it waiting in the system's queue while there is no room.
//
// Counting the open descriptors means walking them, so it is done seldom:
// at most every kRecountMs, and, within kNearLimit descriptors of the
// reserve, after every kRecountEvery connections taken in. Between two
// counts the connections taken in and given back are added to the last
// count, which then errs on the safe side (a descriptor is given back only
// once its socket object is gone, a little after it was closed).
class DescriptorReserve {
public:
    // 64 descriptors: a thread of Qt's paint pool or of the printer's dialog
    // needs one or two (its event loop's wake-up), and there are up to one
    // per processor; saving a file, a print job (the spooler's socket, its
    // files) and the language box need a few each. 64 holds all of them at
    // once on a machine with up to about 24 processors, and is a small part
    // of any limit a server runs under (1024 at the least).
    static constexpr qint64 kDefaultReserve = 64;
    static constexpr qint64 kRecountMs = 100;
    static constexpr int kRecountEvery = 32;
    static constexpr qint64 kNearLimit = 256;

    explicit DescriptorReserve(qint64 reserve = kDefaultReserve) : m_reserve(reserve) {}

    // Whether one more connection may take a descriptor and still leave the
    // reserve free.
    bool hasRoom();
    // A connection took a descriptor; one gave its descriptor back.
    void taken();
    void returned();

    qint64 reserve() const { return m_reserve; }
    // How often the open descriptors have been counted: a listener that holds
    // clients back counts again at each of its tries.
    qint64 timesCounted() const { return m_timesCounted; }

private:
    void recount(qint64 now);

    const qint64 m_reserve;
    qint64 m_counted = -1;  // open descriptors at the last count; -1: none yet
    qint64 m_countedAtMs = 0;
    qint64 m_change = 0;  // connections taken minus given back since the count
    int m_takenSinceCount = 0;
    qint64 m_timesCounted = 0;
};

}  // namespace qv::net
