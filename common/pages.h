#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace qv {

// A page of a paged store: its counts, which the owner keeps, and its
// memory, which Pages keeps and may move out to the spill file.
struct Page {
    qsizetype size = 0;  // elements in use
    qsizetype cap = 0;   // elements there is room for
    bool wide = false;   // the owner's: how wide an element is

private:
    friend class Pages;
    friend class PageBudget;
    std::unique_ptr<std::byte[]> memory;  // null while moved out
    std::size_t bytes = 0;                // of memory
    qint64 spillAt = -1;                  // where its copy lies in the spill file
    qint32 stored = 0;                    // the copy's size
    bool packed = false;                  // the copy is compressed (else as it is)
    bool used = false;                    // read since the budget last looked
};

// A list of pages, each of which may be moved out to the spill file (and
// compressed there) once a page after it has been added, and is read back
// when it is next used. Full pages never change, so a page read back keeps
// its copy and goes out again without a write. The last page always stays in
// memory, so it can be written to, and a pointer into it stays valid.
//
// Every page in memory counts against one budget (PageBudget): when the
// pages of all the program's stores together pass it, the pages not used
// for longest go out first.
class Pages {
public:
    // kAscending64: the pages hold increasing 64-bit numbers, which are
    // stored as their differences, a tenth of the size compressed.
    enum Kind { kBytes, kAscending64 };
    explicit Pages(Kind kind = kBytes) : m_kind(kind) {}
    ~Pages();
    Pages(Pages&& other) noexcept;
    Pages& operator=(Pages&& other) noexcept;

    qsizetype size() const { return qsizetype(m_pages.size()); }
    bool empty() const { return m_pages.empty(); }
    // A page's counts; its memory is memory().
    Page& operator[](qsizetype i) { return m_pages[std::size_t(i)]; }
    const Page& operator[](qsizetype i) const { return m_pages[std::size_t(i)]; }
    Page& back() { return m_pages.back(); }
    const Page& back() const { return m_pages.back(); }

    // The memory of page i, read back first when it is out.
    std::byte* memory(qsizetype i) const
    {
        Page& p = m_pages[std::size_t(i)];
        p.used = true;
        return p.memory ? p.memory.get() : load(i);
    }
    std::byte* lastMemory() const { return m_pages.back().memory.get(); }

    // Adds a new last page of `bytes` bytes, uninitialised.
    Page& add(std::size_t bytes);
    // Gives the last page new memory of `bytes` bytes; fill(old, fresh)
    // copies into it what it keeps.
    template <typename Fill>
    void reallocLast(std::size_t bytes, Fill&& fill)
    {
        std::unique_ptr<std::byte[]> fresh(new std::byte[bytes]);
        Page& p = m_pages.back();
        fill(p.memory.get(), fresh.get());
        replaceLast(std::move(fresh), bytes);
    }
    void clear();
    // Gives up page i for good, its memory and its copy: the owner reads it
    // no more. For the one trim ever made, when the disk takes no more.
    void drop(qsizetype i);

    // Memory held: the pages in memory and the list.
    std::size_t bytes() const;

private:
    friend class PageBudget;
    std::byte* load(qsizetype i) const;
    void replaceLast(std::unique_ptr<std::byte[]> fresh, std::size_t bytes);

    mutable std::vector<Page> m_pages;
    Kind m_kind;
};

// The memory budget of all the pages of the program, and the spill file
// they move out to. One for the program, on its main thread.
class PageBudget {
public:
    static constexpr std::size_t kDefaultLimit = std::size_t(64) << 20;
    static PageBudget& instance();

    std::size_t limit() const { return m_limit; }
    // The seams a test sets: a tiny budget, a folder of its own, and a
    // disk that is full past `bytes` of spill file (-1: as large as the disk).
    void setLimit(std::size_t bytes);
    void setFolder(const QString& folder);
    void setDiskLimit(qint64 bytes) { m_diskLimit = bytes; }

    // Bytes of pages in memory, and of copies in the spill file.
    std::size_t resident() const { return m_resident; }
    qint64 spilled() const { return m_live; }
    // The spill file's size, free room included.
    qint64 fileSize() const { return m_end; }
    // Writes to the spill file that failed.
    quint64 failures() const { return m_failures; }
    // The spill file takes no more (the disk is full, or the folder cannot
    // be written) and the pages in memory are over the budget: a store that
    // grows then gives up its oldest pages (Pages::drop), and settle()
    // moves out what the room they leave takes.
    bool mustShed() const { return m_failing && m_resident > m_limit; }
    void settle() { grew(0); }
    // Counts the times the spill file began to fail after it had taken a
    // page at its end: a store tells of its loss once for each.
    quint64 failingSpells() const { return m_spells; }
    // Whether it fails as the folder cannot be written (else: the disk is full).
    bool folderUnwritable() const { return m_file < 0; }
    // The line a store's box or tab says it with when it gives up text.
    QString lossNotice() const;
    // Whether the spill file is open.
    bool fileOpen() const { return m_file >= 0; }

private:
    friend class Pages;
    struct Entry {
        Pages* owner;
        qsizetype index;
    };

    PageBudget();
    ~PageBudget();
    void grew(std::size_t bytes);
    void shrank(std::size_t bytes) { m_resident -= bytes; }
    void enqueue(Pages* owner, qsizetype index) { m_queue.push_back({owner, index}); }
    void forget(const Pages* owner);
    void rehome(const Pages* from, Pages* to);
    // Moves one page out: false when none can go.
    bool evict();
    bool writeOut(Page& page, Pages::Kind kind);
    void failed();
    void readIn(Page& page, Pages::Kind kind);
    void release(Page& page);
    qint64 place(qint32 size);
    void closeFile();

    std::size_t m_limit = kDefaultLimit;
    std::size_t m_resident = 0;
    std::deque<Entry> m_queue;  // the pages in memory that may go out
    QString m_folder;
    qintptr m_file = -1;
    bool m_fileTried = false;
    qint64 m_end = 0;                       // the file's size
    qint64 m_live = 0;                      // bytes of copies in it
    std::multimap<qint32, qint64> m_holes;  // free room: size -> where
    qint64 m_diskLimit = -1;
    quint64 m_failures = 0;
    quint64 m_spells = 0;
    bool m_failing = false;
    qint64 m_failedAt = 0;  // the end of the write that failed last
    bool m_evicting = false;
};

}  // namespace qv
