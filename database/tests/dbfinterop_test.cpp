// Tables exchanged with independent dBase implementations: a table written
// by the engine is read by Debian's dbfread (Python) and by shapelib's
// dbfdump, and a table made by shapelib's dbfcreate/dbfadd is opened,
// browsed, edited and packed by the engine.  The tools are run with argument
// lists, never through a shell.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include "database/core/dbfcodepage.h"
#include "database/core/dbftable.h"
#include "database/tests/dbftestutil.h"
#include "tests/support/testsupport.h"

using elvano::database::DbfTable;
using elvano::database::TrimRight;
using namespace dbftest;

namespace {

// The defaults describe a program that did not start. An exit code of -1 also stands for a crash,
// so comparing the code with 0 covers both cases.
struct RunResult {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

RunResult run(const QString& program, const QStringList& args)
{
    RunResult r;
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The system's Python with dbfread, or empty when it is not installed.
QString dbfreadPython()
{
    for (const QString& py : {QStringLiteral("/usr/bin/python3")}) {
        // Importing the module is the test for its presence: Python ends with a non-zero code when
        // the import fails.
        const RunResult r = run(py, {"-c", "import dbfread"});
        if (r.started && r.exitCode == 0) return py;
    }
    return {};
}

// Dates become ISO strings because JSON has no date type, and empty values arrive as null. Marked
// records are put in a list of their own, since dbfread leaves them out of the normal iteration.
const char* kReadScript = R"(
import sys, json, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp437', ignore_missing_memofile=True, char_decode_errors='strict')
def val(v):
    return v.isoformat() if hasattr(v, 'isoformat') else v
rows = [{k: val(v) for k, v in r.items()} for r in t]
dele = [{k: val(v) for k, v in r.items()} for r in t.deleted]
print(json.dumps({'rows': rows, 'deleted': dele, 'date': t.date.isoformat(),
                  'fields': [[f.name, f.type, f.length, f.decimal_count] for f in t.fields]}))
)";

QJsonObject readWithDbfread(const QString& py, const std::string& path)
{
    const RunResult r = run(py, {"-c", kReadScript, QString::fromStdString(path)});
    // A failed run is recorded but does not stop the caller. Output that is not JSON gives an
    // empty object, whose lookups then yield empty strings, zeros and empty arrays.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// The engine takes field text in Windows-1252, so the Unicode literals of the tests are converted
// here first.
std::string ansi(const QString& s) { return elvano::database::Utf16ToAnsi(s.toStdU16String()); }

TEST(DbfInterop, TableWrittenByTheEngineReadsInDbfread)
{
    const QString py = dbfreadPython();
    if (py.isEmpty()) GTEST_SKIP() << "python3-dbfread is not installed";
    svxtest::TempDir dir;
    const std::string path = dir.file("proben.qzd");
    TableDef s;
    s.fields = {{"PROBE", 'C', 12}, {"DATUM", 'D', 8}, {"OK", 'L', 1}, {"MW", 'N', 10, 2}, {"ANZAHL", 'N', 5}};
    s.records = {{false, {"alt", "19900101", "F", "1.00", "1"}}};
    svxtest::writeBytes(path, tableBytes(s));

    DbfTable t;
    // A fixed clock makes the date that Close writes into the header predictable; it is compared
    // below as 2024-07-09.
    t.SetClock([] { return elvano::database::CalendarDate{2024, 7, 9}; });
    ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    t.Append();
    t.PutField(1, ansi(QStringLiteral("Größe Äß")));
    t.PutField(2, "19991231");
    t.PutField(3, "T");
    t.PutField(4, "12.5");
    t.PutField(5, "-42");
    EXPECT_FALSE(t.Error());
    t.First();
    // The insert goes after "alt", so the record appended before it moves from 2 to 3. After "alt"
    // and "weg" are packed away, the inserted record is row 0 and the appended one row 1.
    t.Insert();  // blank record 2
    t.PutField(1, ansi(QStringLiteral("Müller µl °C")));
    t.PutField(2, "20000229");
    t.PutField(3, "?");
    // The value -0.125 is exact in binary, so it lies truly halfway between -0.12 and -0.13 and
    // shows how ties are rounded.
    t.PutField(4, "-0.125");
    t.First();
    t.Delete();
    t.Append();
    t.PutField(1, "weg");
    t.Delete();
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    // This record is marked after the Pack, so it remains in the file and must turn up among the
    // deleted ones.
    t.Append();
    t.PutField(1, "markiert");
    t.Delete();
    t.Close();
    EXPECT_FALSE(t.Error());

    const QJsonObject o = readWithDbfread(py, path);
    EXPECT_EQ(o["date"].toString(), "2024-07-09");
    const QJsonArray fields = o["fields"].toArray();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[3].toArray()[0].toString(), "MW");
    EXPECT_EQ(fields[3].toArray()[2].toInt(), 10);
    EXPECT_EQ(fields[3].toArray()[3].toInt(), 2);
    const QJsonArray rows = o["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject r1 = rows[0].toObject(), r2 = rows[1].toObject();
    EXPECT_EQ(r1["PROBE"].toString(), QStringLiteral("Müller µl °C"));
    EXPECT_EQ(r1["DATUM"].toString(), "2000-02-29");
    // A question mark is the unknown state of a logical field, and dbfread returns None for it.
    // ANZAHL was not filled in this record, and a blank number is also read as None.
    EXPECT_TRUE(r1["OK"].isNull());
    EXPECT_DOUBLE_EQ(r1["MW"].toDouble(), -0.12);  // -0.125 rounded half to even in two decimals
    EXPECT_TRUE(r1["ANZAHL"].isNull());
    EXPECT_EQ(r2["PROBE"].toString(), QStringLiteral("Größe Äß"));
    EXPECT_EQ(r2["DATUM"].toString(), "1999-12-31");
    EXPECT_TRUE(r2["OK"].toBool());
    EXPECT_DOUBLE_EQ(r2["MW"].toDouble(), 12.5);
    EXPECT_EQ(r2["ANZAHL"].toInt(), -42);
    const QJsonArray deleted = o["deleted"].toArray();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].toObject()["PROBE"].toString(), "markiert");
}

TEST(DbfInterop, TableMadeByShapelibOpensBrowsesEditsAndPacks)
{
    const QString create = QStandardPaths::findExecutable("dbfcreate");
    const QString add = QStandardPaths::findExecutable("dbfadd");
    const QString dump = QStandardPaths::findExecutable("dbfdump");
    if (create.isEmpty() || add.isEmpty() || dump.isEmpty()) GTEST_SKIP() << "shapelib's tools are not installed";
    svxtest::TempDir dir;
    const std::string path = dir.file("shape.dbf");
    const QString qpath = QString::fromStdString(path);
    // The option -s takes a name and a width, -n a name, a width and the decimals. WERT is thus 10
    // wide with 3 decimals.
    ASSERT_EQ(run(create, {qpath, "-s", "NAME", "20", "-n", "WERT", "10", "3", "-n", "NR", "4", "0"}).exitCode, 0);
    // The second name holds a semicolon and blanks. It reaches the tool as one argument and must
    // come back unchanged as field text.
    const char* rows[][3] = {{"PS 1", "12.5", "1"}, {"PMMA; rm -rf x", "-3", "2"}, {"PVC", "1000.125", "3"}};
    for (const auto& r : rows) ASSERT_EQ(run(add, {qpath, r[0], r[1], r[2]}).exitCode, 0);

    DbfTable t;
    ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    ASSERT_EQ(t.RecordCount(), 3u);
    ASSERT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(t.FieldName(1), "NAME");
    EXPECT_EQ(t.FieldType(2), 'N');
    EXPECT_EQ(t.FieldLength(2), 10);
    EXPECT_EQ(t.FieldDecimals(2), 3);
    std::vector<std::string> names;
    // The loop ends through the error that Next sets at the last record. This works because a
    // successful call clears the error again.
    for (t.First(); !t.Error(); t.Next()) names.push_back(TrimRight(t.GetField(1)));
    EXPECT_EQ(names, (std::vector<std::string>{"PS 1", "PMMA; rm -rf x", "PVC"}));
    t.First();
    EXPECT_EQ(t.GetField(2), "    12.500");
    // The search starts at record 1 and stops on record 3, which then becomes the target of the
    // two edits.
    t.Find(1, "PVC");
    EXPECT_EQ(t.RecordNumber(), 3u);
    t.PutField(2, "2.25");
    t.PutField(1, "PVC neu");
    t.GoTo(2);
    t.Delete();
    t.Pack();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    // Pack has left two records, so the insert after the last one creates record 3. Its WERT is
    // not filled and stays blank.
    t.Last();
    t.Insert();
    t.PutField(1, "PE");
    t.PutField(3, "77");
    t.Close();

    // With -m the tool prints one field per line, which the patterns below rely on. A blank number
    // appears as (NULL).
    const RunResult d = run(dump, {"-m", qpath});
    ASSERT_EQ(d.exitCode, 0) << d.err.toStdString();
    const QString text = QString::fromLatin1(d.out);
    EXPECT_TRUE(text.contains(QRegularExpression("NAME: PS 1 +\\n\\s*WERT: +12\\.500\\n\\s*NR: +1\\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("NAME: PVC neu +\\n\\s*WERT: +2\\.250\\n\\s*NR: +3\\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("NAME: PE +\\n\\s*WERT: +\\(NULL\\)\\n\\s*NR: +77\\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains("PMMA"));

    const QString py = dbfreadPython();
    // Returning instead of skipping keeps the result of the shapelib checks above when dbfread is
    // not there.
    if (py.isEmpty()) return;
    const QJsonArray r = readWithDbfread(py, path)["rows"].toArray();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].toObject()["NAME"].toString(), "PS 1");
    EXPECT_EQ(r[1].toObject()["NAME"].toString(), "PVC neu");
    EXPECT_DOUBLE_EQ(r[1].toObject()["WERT"].toDouble(), 2.25);
    EXPECT_EQ(r[2].toObject()["NAME"].toString(), "PE");
    EXPECT_EQ(r[2].toObject()["NR"].toInt(), 77);
}

TEST(DbfInterop, CodePageAgreesWithPythonsCodecs)
{
    // Python prints the code points as decimal numbers, so the output is plain ASCII whatever
    // encoding the console uses.
    const RunResult r = run(QStringLiteral("/usr/bin/python3"),
                            {"-c", "print(' '.join(str(ord(bytes([b]).decode('cp437'))) for b in range(256)))"});
    if (!r.started || r.exitCode != 0) GTEST_SKIP() << "no python3";
    const QStringList codes = QString::fromLatin1(r.out).trimmed().split(' ');
    ASSERT_EQ(codes.size(), 256);
    int exact = 0;
    // The control bytes below 0x20 are left out: 0x15 stands for the
    // section sign there, as in the field-write table.
    for (int b = 0x20; b < 256; ++b) {
        const char32_t u = char32_t(codes[b].toUInt());
        std::uint8_t a = 0;
        // Characters that Windows-1252 does not have, such as the box-drawing ones, have no exact
        // target and are passed over.
        if (!elvano::database::UnicodeToAnsi(u, a)) continue;
        // Where the character exists in 1252 the engine maps onto it.
        EXPECT_EQ(elvano::database::OemToAnsi(std::uint8_t(b)), a) << b;
        ++exact;
    }
    // The count guards the loop against passing over too much: 96 bytes from 0x20 to 0x7F and 54
    // in the upper half must have been compared.
    EXPECT_EQ(exact, 96 + 54);
}

}  // namespace
