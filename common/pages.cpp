#include "common/pages.h"

#include "common/os_spill.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

// Fast compression: the spilled text is log lines, alike enough that the
// fastest level already takes most of what the slow ones would.
constexpr int kLevel = 1;

// Whether bytes compress: random or already compressed ones do not, and are
// stored as they are. Their first KiB tells, at a sixty-fourth of the cost
// of compressing a page of text.
bool worthPacking(const uchar* data, std::size_t size)
{
    const qsizetype sample = qsizetype(std::min<std::size_t>(size, 1024));
    return qCompress(data, sample, kLevel).size() < sample * 9 / 10;
}

}  // namespace

// ---------------------------------------------------------------- pages

Pages::~Pages()
{
    clear();
}

Pages::Pages(Pages&& other) noexcept : m_pages(std::move(other.m_pages)), m_kind(other.m_kind)
{
    other.m_pages.clear();
    PageBudget::instance().rehome(&other, this);
}

Pages& Pages::operator=(Pages&& other) noexcept
{
    if (this != &other) {
        clear();
        m_pages = std::move(other.m_pages);
        other.m_pages.clear();
        m_kind = other.m_kind;
        PageBudget::instance().rehome(&other, this);
    }
    return *this;
}

Page& Pages::add(std::size_t bytes)
{
    PageBudget& budget = PageBudget::instance();
    if (!m_pages.empty())
        budget.enqueue(this, size() - 1);
    // Room first: the memory of a page that goes out is at hand for the new
    // one, which then costs the system no fresh pages.
    budget.grew(bytes);
    Page p;
    p.memory.reset(new std::byte[bytes]);
    p.bytes = bytes;
    m_pages.push_back(std::move(p));
    return m_pages.back();
}

void Pages::replaceLast(std::unique_ptr<std::byte[]> fresh, std::size_t bytes)
{
    Page& p = m_pages.back();
    const std::size_t old = p.bytes;
    p.memory = std::move(fresh);
    p.bytes = bytes;
    PageBudget& budget = PageBudget::instance();
    budget.shrank(old);
    budget.grew(bytes);
}

std::byte* Pages::load(qsizetype i) const
{
    PageBudget& budget = PageBudget::instance();
    Page& p = m_pages[std::size_t(i)];
    Q_ASSERT(p.spillAt >= 0);  // never one given up
    budget.grew(p.bytes);      // before it is read and queued: it is not the one to go
    budget.readIn(p, m_kind);
    budget.enqueue(const_cast<Pages*>(this), i);
    return p.memory.get();
}

void Pages::clear()
{
    if (m_pages.empty())
        return;
    PageBudget& budget = PageBudget::instance();
    budget.forget(this);
    for (Page& p : m_pages) {
        if (p.memory)
            budget.shrank(p.bytes);
        budget.release(p);
    }
    m_pages.clear();
    m_pages.shrink_to_fit();
}

void Pages::drop(qsizetype i)
{
    PageBudget& budget = PageBudget::instance();
    Page& p = m_pages[std::size_t(i)];
    std::erase_if(budget.m_queue, [this, i](const PageBudget::Entry& e) {
        return e.owner == this && e.index == i;
    });
    if (p.memory)
        budget.shrank(p.bytes);
    p.memory.reset();
    budget.release(p);
}

std::size_t Pages::bytes() const
{
    std::size_t b = m_pages.capacity() * sizeof(Page);
    for (const Page& p : m_pages)
        b += p.memory ? p.bytes : 0;
    return b;
}

// ---------------------------------------------------------------- budget

PageBudget& PageBudget::instance()
{
    static PageBudget budget;
    return budget;
}

PageBudget::PageBudget() : m_folder(QDir::tempPath())
{}

PageBudget::~PageBudget()
{
    closeFile();
}

void PageBudget::setLimit(std::size_t bytes)
{
    m_limit = bytes;
    grew(0);
}

void PageBudget::setFolder(const QString& folder)
{
    m_folder = folder;
    if (m_live == 0)
        closeFile();
    m_fileTried = false;
    // Another folder, another disk: nothing has failed there yet.
    m_failing = false;
    m_failedAt = 0;
}

void PageBudget::grew(std::size_t bytes)
{
    m_resident += bytes;
    if (m_evicting)
        return;
    m_evicting = true;
    while (m_resident > m_limit && evict()) {
    }
    m_evicting = false;
}

void PageBudget::forget(const Pages* owner)
{
    std::erase_if(m_queue, [owner](const Entry& e) { return e.owner == owner; });
}

void PageBudget::rehome(const Pages* from, Pages* to)
{
    for (Entry& e : m_queue) {
        if (e.owner == from)
            e.owner = to;
    }
}

bool PageBudget::evict()
{
    // Second chance: a page used since it was last looked at goes to the
    // back of the queue once; each pass clears those marks, so two passes
    // find one to move out.
    for (std::size_t looked = 0, n = m_queue.size(); looked < 2 * n + 1 && !m_queue.empty();
         ++looked) {
        const Entry e = m_queue.front();
        m_queue.pop_front();
        Page& p = e.owner->m_pages[std::size_t(e.index)];
        if (p.used) {
            p.used = false;
            m_queue.push_back(e);
            continue;
        }
        if (p.spillAt < 0 && !writeOut(p, e.owner->m_kind)) {
            m_queue.push_front(e);
            return false;
        }
        p.memory.reset();
        m_resident -= p.bytes;
        return true;
    }
    return false;
}

qint64 PageBudget::place(qint32 size)
{
    const auto hole = m_holes.lower_bound(size);
    if (hole != m_holes.end()) {
        const qint32 room = hole->first;
        const qint64 at = hole->second;
        m_holes.erase(hole);
        if (room > size)
            m_holes.emplace(room - size, at + size);
        return at;
    }
    const qint64 at = m_end;
    m_end += size;
    return at;
}

bool PageBudget::writeOut(Page& page, Pages::Kind kind)
{
    // A folder that could not be written is tried again now and then.
    if (m_file < 0 && (!m_fileTried || m_failures % 64 == 0)) {
        m_fileTried = true;
        m_file = os::openSpill(m_folder);
    }
    if (m_file < 0) {
        failed();
        m_failedAt = 0;
        return false;
    }
    const uchar* data = reinterpret_cast<const uchar*>(page.memory.get());
    std::unique_ptr<qint64[]> deltas;
    if (kind == Pages::kAscending64) {
        const qsizetype n = qsizetype(page.bytes / sizeof(qint64));
        deltas.reset(new qint64[std::size_t(n)]);
        const qint64* v = reinterpret_cast<const qint64*>(data);
        qint64 last = 0;
        for (qsizetype k = 0; k < n; ++k) {
            deltas[std::size_t(k)] = v[k] - last;
            last = v[k];
        }
        data = reinterpret_cast<const uchar*>(deltas.get());
    }
    const bool pack = worthPacking(data, page.bytes);
    const QByteArray packed = pack ? qCompress(data, qsizetype(page.bytes), kLevel) : QByteArray();
    const char* copy = pack ? packed.constData() : reinterpret_cast<const char*>(data);
    const qint32 size = pack ? qint32(packed.size()) : qint32(page.bytes);
    const qint64 endBefore = m_end;
    const qint64 at = place(size);
    const bool atEnd = m_end > endBefore;  // the file grows by it
    if ((m_diskLimit >= 0 && at + size > m_diskLimit) || !os::writeSpill(m_file, at, copy, size)) {
        if (atEnd)
            m_end = at;
        else
            m_holes.emplace(size, at);
        failed();
        m_failedAt = std::max(m_failedAt, at + size);
        return false;
    }
    // Room that dropped pages left is no sign that the disk has room again;
    // a page past where the last write failed is.
    if (at + size > m_failedAt)
        m_failing = false;
    page.spillAt = at;
    page.stored = size;
    page.packed = pack;
    m_live += size;
    return true;
}

QString PageBudget::lossNotice() const
{
    return folderUnwritable()
               ? QStringLiteral("older lines dropped: the temporary folder cannot be written")
               : QStringLiteral("older lines dropped: the disk is full");
}

void PageBudget::failed()
{
    ++m_failures;
    if (!m_failing)
        ++m_spells;
    m_failing = true;
}

void PageBudget::readIn(Page& page, Pages::Kind kind)
{
    page.memory.reset(new std::byte[page.bytes]);
    std::byte* out = page.memory.get();
    if (!page.packed) {
        if (!os::readSpill(m_file, page.spillAt, out, page.stored))
            std::memset(out, 0, page.bytes);
    } else {
        QByteArray packed(page.stored, Qt::Uninitialized);
        QByteArray plain;
        if (os::readSpill(m_file, page.spillAt, packed.data(), page.stored))
            plain = qUncompress(packed);
        const std::size_t got = std::min(std::size_t(plain.size()), page.bytes);
        std::memcpy(out, plain.constData(), got);
        std::memset(out + got, 0, page.bytes - got);
    }
    if (kind == Pages::kAscending64) {
        qint64* v = reinterpret_cast<qint64*>(out);
        for (std::size_t k = 1; k < page.bytes / sizeof(qint64); ++k)
            v[k] += v[k - 1];
    }
}

void PageBudget::release(Page& page)
{
    if (page.spillAt < 0)
        return;
    m_holes.emplace(page.stored, page.spillAt);
    m_live -= page.stored;
    page.spillAt = -1;
    if (m_live == 0)
        closeFile();  // nothing left in it: the file goes, till it is needed again
}

void PageBudget::closeFile()
{
    if (m_file >= 0)
        os::closeSpill(m_file);
    m_file = -1;
    m_fileTried = false;
    m_holes.clear();
    m_end = 0;
}

}  // namespace qv
