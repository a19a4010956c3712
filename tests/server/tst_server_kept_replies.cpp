// The kept list replies: served again only at the version they were made at,
// within their memory budget (least recently used out first), with a gzip
// form that inflates to the reply.

#include "service/kept_replies.h"

#include <QtTest>

#include <zlib.h>
#include "test_program.h"

namespace {

QByteArray gunzip(const QByteArray &data)
{
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : QByteArray("(not gzip)");
}

// A collection whose renders are counted; its text says which render made it.
struct Collection {
    int renders = 0;
    int size = 100;
    KeptReplies::Render render()
    {
        return [this] {
            ++renders;
            QByteArray text = "[\"render " + QByteArray::number(renders) + "\"]";
            text.append(QByteArray(qMax<qsizetype>(0, size - text.size()), ' '));
            return text;
        };
    }
};

} // namespace

class ServerKeptRepliesTest : public QObject {
    Q_OBJECT

private slots:
    void keptWhileTheVersionStands();
    void gzipFormMadeOnce();
    void leastRecentlyUsedLeaveFirst();
    void overBudgetServedNotKept_data();
    void overBudgetServedNotKept();
};

void ServerKeptRepliesTest::keptWhileTheVersionStands()
{
    KeptReplies kept(1 << 20);
    Collection workers, clients;
    QCOMPARE(kept.reply(1, "labours", 5, false, workers.render()).json.left(12), QByteArray("[\"render 1\"]"));
    QCOMPARE(kept.reply(1, "labours", 5, false, workers.render()).json.left(12), QByteArray("[\"render 1\"]"));
    QCOMPARE(workers.renders, 1);
    // Another company, another collection: their own replies.
    kept.reply(2, "labours", 5, false, workers.render());
    kept.reply(1, "clients", 5, false, clients.render());
    QCOMPARE(workers.renders, 2);
    QCOMPARE(clients.renders, 1);
    // A write moved the version on: made afresh, and kept at the new version.
    QCOMPARE(kept.reply(1, "labours", 6, false, workers.render()).json.left(12), QByteArray("[\"render 3\"]"));
    kept.reply(1, "labours", 6, false, workers.render());
    QCOMPARE(workers.renders, 3);
    // A render of an older version finishing late leaves the newer reply kept.
    kept.reply(1, "labours", 5, false, workers.render());
    QCOMPARE(kept.reply(1, "labours", 6, false, workers.render()).json.left(12), QByteArray("[\"render 3\"]"));
    QCOMPARE(workers.renders, 4);
}

void ServerKeptRepliesTest::gzipFormMadeOnce()
{
    KeptReplies kept(1 << 20);
    Collection workers;
    workers.size = 5000;
    const ListReply plain = kept.reply(1, "labours", 1, false, workers.render());
    QVERIFY(plain.gzip.isEmpty());
    const qint64 before = kept.bytesKept();
    const ListReply zipped = kept.reply(1, "labours", 1, true, workers.render());
    QCOMPARE(workers.renders, 1);
    QCOMPARE(zipped.json, plain.json);
    QCOMPARE(gunzip(zipped.gzip), plain.json);
    QVERIFY(zipped.gzip.size() < plain.json.size() / 4);
    QCOMPARE(kept.bytesKept(), before + zipped.gzip.size());
    // Kept with it: the same bytes again.
    QVERIFY(kept.reply(1, "labours", 1, true, workers.render()).gzip.isSharedWith(zipped.gzip));
}

void ServerKeptRepliesTest::leastRecentlyUsedLeaveFirst()
{
    KeptReplies kept(3000);
    Collection a, b, c, d;
    kept.reply(1, "a", 1, false, a.render());
    kept.reply(1, "b", 1, false, b.render());
    kept.reply(1, "c", 1, false, c.render());
    for (Collection *each : {&a, &b, &c})
        each->size = 1000;
    // Replies of 1000 bytes: three fit.
    kept.reply(1, "a", 2, false, a.render());
    kept.reply(1, "b", 2, false, b.render());
    kept.reply(1, "c", 2, false, c.render());
    QCOMPARE(kept.bytesKept(), 3000);
    kept.reply(1, "a", 2, false, a.render()); // a is used again: b is now the oldest
    d.size = 1000;
    kept.reply(1, "d", 2, false, d.render());
    QCOMPARE(kept.bytesKept(), 3000);
    kept.reply(1, "a", 2, false, a.render());
    kept.reply(1, "c", 2, false, c.render());
    kept.reply(1, "d", 2, false, d.render());
    QCOMPARE(a.renders + c.renders + d.renders, 2 + 2 + 1);
    kept.reply(1, "b", 2, false, b.render());
    QCOMPARE(b.renders, 3);
}

void ServerKeptRepliesTest::overBudgetServedNotKept_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<int>("size");
    QTest::newRow("nothing kept") << qint64(0) << 20;
    QTest::newRow("larger than the budget") << qint64(1000) << 1001;
}

void ServerKeptRepliesTest::overBudgetServedNotKept()
{
    QFETCH(qint64, budget);
    QFETCH(int, size);
    KeptReplies kept(budget);
    Collection workers;
    workers.size = size;
    QCOMPARE(kept.reply(1, "labours", 1, true, workers.render()).json.size(), size);
    QCOMPARE(kept.reply(1, "labours", 1, true, workers.render()).json.left(12), QByteArray("[\"render 2\"]"));
    QCOMPARE(kept.bytesKept(), 0);
}

CREWMARK_TEST_GUILESS_MAIN(ServerKeptRepliesTest)
#include "tst_server_kept_replies.moc"
