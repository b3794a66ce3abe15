/*
 * Checks the arithmetic that cuts a long line into pieces, picks the slice of it around the
 * visible columns, and scales a large extent down to a scroll bar's int range. The functions get
 * lengths and no text, so rows past 2^31 cost no memory and would expose a value squeezed into 32
 * bits. Expected slices and limits are mostly written in terms of the header's constants, while
 * the piece rows assume pieces of 4096 characters.
 */
#include "forms/text_pieces.h"

#include <QTest>

namespace text_pieces = qv::forms::text_pieces;
using text_pieces::kPieceChars;
using text_pieces::kScrollLimit;
using text_pieces::kSliceMargin;

class TstTextPieces : public QObject {
    Q_OBJECT

private slots:
    void pieces_data();
    void pieces();
    void slices_data();
    void slices();
    void scales_data();
    void scales();
};

// clang-format off
void TstTextPieces::pieces_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("count");
    // Borders are counted back from the line's end, so characters put in front of a line leave the
    // later borders at the same characters.
    QTest::addColumn<qsizetype>("firstEnd");  // the first piece is the short one

    // An empty line still has one piece, of length 0. The casts are needed because a row's values
    // must have exactly the column's type.
    QTest::newRow("empty line")       << qsizetype(0) << qsizetype(1) << qsizetype(0);
    QTest::newRow("one character")    << qsizetype(1) << qsizetype(1) << qsizetype(1);
    QTest::newRow("4096 characters")  << qsizetype(4096) << qsizetype(1) << qsizetype(4096);
    QTest::newRow("4097 characters")  << qsizetype(4097) << qsizetype(2) << qsizetype(1);
    // Two full pieces take 8192 characters, which leaves 10000 - 8192 = 1808 for the first.
    QTest::newRow("10,000 characters") << qsizetype(10000) << qsizetype(3) << qsizetype(1808);
    // 2^31 / 4096 = 524288 full pieces, plus the one of 5 characters.
    QTest::newRow("past 2^31")        << (qsizetype(1) << 31) + 5 << qsizetype(524289) << qsizetype(5);
}
// clang-format on

// The pieces tile the line in order, each but the first of kPieceChars, and
// every offset (the end included) falls in the piece that holds it.
void TstTextPieces::pieces()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, count);
    QFETCH(qsizetype, firstEnd);
    QCOMPARE(text_pieces::pieceCount(length), count);
    QCOMPARE(text_pieces::piece(length, 0).start, qsizetype(0));
    QCOMPARE(text_pieces::piece(length, 0).end, firstEnd);
    QCOMPARE(text_pieces::piece(length, count - 1).end, length);
    // The longest row has over half a million pieces, so just the first few borders are compared
    // one by one.
    const qsizetype checked = std::min<qsizetype>(count, 4);
    for (qsizetype k = 1; k < checked; ++k) {
        const text_pieces::Span s = text_pieces::piece(length, k);
        QCOMPARE(s.start, text_pieces::piece(length, k - 1).end);
        QCOMPARE(s.length(), kPieceChars);
    }
    // Samples pieces along the whole line: 524289 pieces give a stride of 104857 and six samples.
    // The stride is at least 1, since count / 5 is 0 for short lines and the loop would not end.
    for (qsizetype k = 0; k < count; k += std::max<qsizetype>(1, count / 5)) {
        const text_pieces::Span s = text_pieces::piece(length, k);
        QCOMPARE(text_pieces::pieceOf(length, s.start), s.length() == 0 ? 0 : k);
        // An empty piece has no last character; end - 1 would be -1.
        if (s.length() > 0)
            QCOMPARE(text_pieces::pieceOf(length, s.end - 1), k);
    }
    // The offset behind the last character belongs to the last piece: 4096 in a line of 4096 is in
    // piece 0, not in a piece 1 that doesn't exist.
    QCOMPARE(text_pieces::pieceOf(length, length), count - 1);
}

// clang-format off
void TstTextPieces::slices_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("firstColumn");
    QTest::addColumn<qsizetype>("columns");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("end");

    const qsizetype m = kSliceMargin;
    QTest::newRow("empty line")             << qsizetype(0) << qsizetype(0) << qsizetype(80) << qsizetype(0) << qsizetype(0);
    // Up to 4096 characters the requested columns don't matter; the slice is the whole line.
    QTest::newRow("4096: laid out whole")   << qsizetype(4096) << qsizetype(3000) << qsizetype(80) << qsizetype(0) << qsizetype(4096);
    QTest::newRow("4097: at the start")     << qsizetype(4097) << qsizetype(0) << qsizetype(80) << qsizetype(0) << 80 + m;
    // The margin is added on both sides, then cut to the line: 4050 + 80 already passes 4097.
    QTest::newRow("4097: at the end")       << qsizetype(4097) << qsizetype(4050) << qsizetype(80) << 4050 - m << qsizetype(4097);
    QTest::newRow("10,000: in the middle")  << qsizetype(10000) << qsizetype(5000) << qsizetype(80) << 5000 - m << 5080 + m;
    // Nothing is visible here, so the slice is empty. Moving the column to 10000 before taking off
    // the margin would start it at 10000 - m instead.
    QTest::newRow("column beyond the line") << qsizetype(10000) << qsizetype(20000) << qsizetype(80) << qsizetype(10000) << qsizetype(10000);
    // Likewise the column isn't raised to 0 first, which would end the slice at 80 + m.
    QTest::newRow("negative column")        << qsizetype(10000) << qsizetype(-500) << qsizetype(80) << qsizetype(0) << qsizetype(0);
    QTest::newRow("far past 2^31")          << (qsizetype(1) << 33) << (qsizetype(1) << 32) << qsizetype(80)
                                            << (qsizetype(1) << 32) - m << (qsizetype(1) << 32) + 80 + m;
}
// clang-format on

void TstTextPieces::slices()
{
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, firstColumn);
    QFETCH(qsizetype, columns);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, end);
    const text_pieces::Span s = text_pieces::slice(length, firstColumn, columns);
    QCOMPARE(s.start, start);
    QCOMPARE(s.end, end);
}

// clang-format off
void TstTextPieces::scales_data()
{
    QTest::addColumn<qint64>("extent");
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<int>("maximum");

    QTest::newRow("nothing to scroll")  << qint64(0) << qint64(1) << 0;
    QTest::newRow("fits")               << qint64(631) << qint64(1) << 631;
    QTest::newRow("at the limit")       << kScrollLimit << qint64(1) << int(kScrollLimit);
    // One unit too many doubles the step, and the halved maximum is rounded up so that the end
    // stays reachable.
    QTest::newRow("one past the limit") << kScrollLimit + 1 << qint64(2) << int(kScrollLimit / 2 + 1);
    QTest::newRow("2^31 characters of 8 px") << (qint64(1) << 34) << qint64(16) << int(kScrollLimit);
    // 2^40 + 3 is just over 1024 * 2^30, so the unit becomes 1025; dividing by it and rounding up
    // gives 1072694272.
    QTest::newRow("2^40")               << (qint64(1) << 40) + 3 << qint64(1025) << 1072694272;
}
// clang-format on

// The bar's maximum fits in an int, and maximum * unit reaches the extent.
void TstTextPieces::scales()
{
    QFETCH(qint64, extent);
    QFETCH(qint64, unit);
    QFETCH(int, maximum);
    const text_pieces::Scale s = text_pieces::scale(extent);
    QCOMPARE(s.unit, unit);
    QCOMPARE(s.maximum, maximum);
    // The cast comes before the product, which can pass the range of int: 2^30 * 16 is 2^34.
    QVERIFY(qint64(s.maximum) * s.unit >= extent);
    // The maximum is also the smallest that will do: in the last row, 1072694271 * 1025 falls 4
    // short of the extent.
    QVERIFY(qint64(s.maximum - 1) * s.unit < extent || extent == 0);
}

QTEST_APPLESS_MAIN(TstTextPieces)
#include "tst_text_pieces.moc"
