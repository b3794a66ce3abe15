// The compression of spilled pages: the server log's text, as the server tab
// writes it under load (two lines a round trip, the time of day changing
// once a second, each message numbered), in pages of 64 KiB, and its line starts, in pages
// of 16 Ki increasing numbers stored as their differences. Each page is
// compressed by the program's choice, zlib at level 1 (Qt's qCompress), and
// by zlib at its default level 6 and, where it is installed, LZ4, the fast
// alternative: the time a page (percentiles over every page of the run, the
// median of several runs), the speed and the bytes of disk per byte.
//
// Run: taskset -c N ./bench_spill [megabytes [runs]]

#include "bench/measure.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

#if defined(QV_HAVE_LZ4)
#include <lz4.h>
#endif

namespace {

constexpr qsizetype kPage = 64 * 1024;

double median(const std::vector<double>& v)
{
    return bench::percentile(v, 0.5);
}

// The log's text, newest first, as the server tab puts it in front.
QByteArray serverLog(qsizetype bytes, std::vector<qint64>& starts)
{
    QByteArray text;
    text.reserve(bytes + 256);
    qint64 roundTrip = 0;
    while (text.size() < bytes) {
        const int second = int(36000 + roundTrip / 100000);
        const QByteArray time = QByteArray::number(second / 3600) + ':' +
                                QByteArray::number(second / 60 % 60 + 100).mid(1) + ':' +
                                QByteArray::number(second % 60 + 100).mid(1) + ' ';
        const QByteArray peer = "127.0.0.1";
        // Each message numbered at random, harder to compress than the
        // server bench's load, which sends one message over and over.
        const QByteArray data =
            "hello " + QByteArray::number((roundTrip * 2654435761) % 1000000007) + "xxx\n";
        text += time + "Automatic reply: OK\r a " + peer + "\r\n";
        starts.push_back(text.size());
        text += time + "Received: " + data + " from " + peer + "\r\n";
        starts.push_back(text.size());
        ++roundTrip;
    }
    return text;
}

struct Result {
    double mbPerSecond = 0;
    double diskPerByte = 0;
    double p50Us = 0, p99Us = 0;
};

Result measure(const QByteArray& data, qsizetype page,
               const std::function<qsizetype(const char*, qsizetype)>& compress)
{
    std::vector<double> us;
    qint64 out = 0, ns = 0;
    for (qsizetype at = 0; at + page <= data.size(); at += page) {
        QElapsedTimer t;
        t.start();
        out += compress(data.constData() + at, page);
        const qint64 n = t.nsecsElapsed();
        ns += n;
        us.push_back(double(n) / 1000.0);
    }
    const qint64 in = qint64(us.size()) * page;
    return {double(in) / double(std::max<qint64>(1, ns)) * 1000.0, double(out) / double(in),
            bench::percentile(us, 0.5), bench::percentile(us, 0.99)};
}

}  // namespace

int main(int argc, char* argv[])
{
    const qsizetype megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<qint64> starts;
    const QByteArray text = serverLog(megabytes << 20, starts);
    QByteArray deltas(qsizetype(starts.size() * sizeof(qint64)), Qt::Uninitialized);
    qint64* d = reinterpret_cast<qint64*>(deltas.data());
    for (std::size_t k = 0; k < starts.size(); ++k)
        d[k] = starts[k] - (k ? starts[k - 1] : 0);

    struct Way {
        const char* name;
        std::function<qsizetype(const char*, qsizetype)> compress;
    };
    std::vector<Way> ways{
        {"zlib 1 (the program's)",
         [](const char* p, qsizetype n) {
             return qCompress(reinterpret_cast<const uchar*>(p), n, 1).size();
         }},
        {"zlib 6",
         [](const char* p, qsizetype n) {
             return qCompress(reinterpret_cast<const uchar*>(p), n, 6).size();
         }},
    };
#if defined(QV_HAVE_LZ4)
    ways.push_back({"lz4", [](const char* p, qsizetype n) {
                        static QByteArray out(LZ4_compressBound(int(kPage * 2)), Qt::Uninitialized);
                        return qsizetype(
                            LZ4_compress_default(p, out.data(), int(n), int(out.size())));
                    }});
#endif
    std::printf("%lld MB of server log text, %zu lines; pages of %lld KiB, %d runs\n",
                qlonglong(megabytes), starts.size(), qlonglong(kPage / 1024), runs);
    for (const Way& way : ways) {
        struct Kind {
            const char* what;
            const QByteArray* data;
            qsizetype page;
        };
        for (const Kind& kind :
             {Kind{"text", &text, kPage}, Kind{"line starts", &deltas, 16 * 1024 * 8}}) {
            const auto& [what, data, page] = kind;
            std::vector<double> speed, ratio, p50, p99;
            for (int r = 0; r < runs; ++r) {
                const Result res = measure(*data, page, way.compress);
                speed.push_back(res.mbPerSecond);
                ratio.push_back(res.diskPerByte);
                p50.push_back(res.p50Us);
                p99.push_back(res.p99Us);
            }
            std::printf("  %-24s %-12s %7.0f MB/s  %.4f bytes of disk per byte  a page p50 %.0f "
                        "us p99 %.0f us\n",
                        way.name, what, median(speed), median(ratio), median(p50), median(p99));
        }
    }
    const double perLogByte = double(text.size() + deltas.size()) / double(text.size());
    std::printf("line starts add %.3f bytes a byte of text before compression\n", perLogByte - 1);
    return 0;
}
