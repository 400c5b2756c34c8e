#include "image/loader_header.h"
#include "image/modify_ddr_bin.h"
#include "image/pack_options.h"
#include "workspace.h"

#include <QtEndian>
#include <QtTest>

namespace {

// A loader image laid out byte by byte: the 46-byte header, then whatever entries a case needs.
class LoaderBytes {
public:
    // Starts from a header of zeros, so a field that a case does not set reads as 0. Both entry
    // offsets are then 0 too, and 46 bytes cannot hold an entry, which is why the cases that
    // expect a header call entries().
    LoaderBytes()
        : bytes_(kLoaderHeaderSize, '\0') {}

    // Overwrites the bytes at offset, growing the image with zeros when the write ends past it and
    // never shrinking it. Later writes win where ranges overlap. A string literal passed as raw
    // stops at its first zero byte, so data with a zero inside needs a QByteArray with an explicit
    // length.
    LoaderBytes& put(int offset, const QByteArray& raw) {
        if (bytes_.size() < offset + raw.size())
            bytes_.resize(offset + raw.size(), '\0');
        // Takes out as many bytes as it puts in, so nothing behind the field moves and offsets
        // stay absolute.
        bytes_.replace(offset, raw.size(), raw);
        return *this;
    }
    LoaderBytes& u8(int offset, quint8 value) { return put(offset, QByteArray(1, char(value))); }
    // The type of value fixes how many bytes qToLittleEndian writes, so it must match the size of
    // raw.
    LoaderBytes& u16(int offset, quint16 value) {
        QByteArray raw(2, '\0');
        qToLittleEndian(value, raw.data());
        return put(offset, raw);
    }
    LoaderBytes& u32(int offset, quint32 value) {
        QByteArray raw(4, '\0');
        qToLittleEndian(value, raw.data());
        return put(offset, raw);
    }
    // A 471 and a 472 entry right behind the header, each with its data delay at byte 53.
    LoaderBytes& entries(quint8 delay471, quint8 delay472) {
        // 46 + 54 = 100, so the 472 entry starts where the 471 entry ends and its delay is the
        // last byte of the image, at 153. Offsets set earlier at 26 or 32 are overwritten here. A
        // delay read from another byte of an entry would show up as the filler, 17 or 34.
        u32(26, 46).u32(32, 100);
        return put(46, QByteArray(54, '\x11'))
            .u8(46 + 53, delay471)
            .put(100, QByteArray(54, '\x22'))
            .u8(100 + 53, delay472);
    }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Parses an image that is expected to be good. QVERIFY cannot be used here, as it returns without
// a value; a failure is logged and gives a default header, so the log tells the reason when the
// caller's comparison fails.
LoaderHeader parsed(const LoaderBytes& image) {
    const Outcome<LoaderHeader> header = parse_loader_header(image.bytes());
    if (!header.ok()) {
        qWarning("header not read: %s", qPrintable(header.failure().detail));
        return LoaderHeader();
    }
    return header.value();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself but fills
// the table for the slot of the same name, which then runs once per row, so the two names must
// change together.
class TestLoaderHeader : public QObject {
    Q_OBJECT

private slots:
    void loader_test_data();
    void loader_test();
    void loader_test_on_unreadable_paths();
    void header_fields_from_a_file();
    void version_texts_data();
    void version_texts();
    void rc4_flag_data();
    void rc4_flag();
    void byte_fields_escape_what_is_not_plain_text();
    void short_images_give_no_header_data();
    void short_images_give_no_header();
    void pack_parameter_string_data();
    void pack_parameter_string();
    void family_prefix_data();
    void family_prefix();
};

// The fifth byte counts as well as the tag: BOOTf is enough with nothing behind it, while the bare
// four bytes are too short.
void TestLoaderHeader::loader_test_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("is_loader");

    QTest::newRow("LDR f and more") << QByteArray("LDR f\x01\x02 anything", 17) << true;
    QTest::newRow("BOOTf alone") << QByteArray("BOOTf") << true;
    QTest::newRow("LDR g") << QByteArray("LDR g....") << false;
    QTest::newRow("lower case") << QByteArray("ldr f....") << false;
    // The explicit length keeps the zero and the dots; without it the content would end at BOOT
    // and repeat the next row.
    QTest::newRow("BOOT then zero") << QByteArray("BOOT\0....", 9) << false;
    QTest::newRow("four bytes") << QByteArray("BOOT") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestLoaderHeader::loader_test() {
    QFETCH(QByteArray, content);
    QFETCH(bool, is_loader);
    Workspace ws;
    QVERIFY(ws.isValid());
    // The check below gets a relative path, so it finds this file only while the workspace folder
    // is the current directory.
    ws.write_file(QStringLiteral("image.bin"), content);
    QCOMPARE(modify_ddr_bin::check_if_loadr_file(QStringLiteral("image.bin")), is_loader);
}

// A path that is a folder and a path that does not exist must both give a plain false.
void TestLoaderHeader::loader_test_on_unreadable_paths() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("folder.bin"));
    QVERIFY(!modify_ddr_bin::check_if_loadr_file(QStringLiteral("folder.bin")));
    QVERIFY(!modify_ddr_bin::check_if_loadr_file(QStringLiteral("missing.bin")));
}

void TestLoaderHeader::header_fields_from_a_file() {
    LoaderBytes image;
    // 0x66 is stored as 66 00, so the file begins with BOOTf and the size reads as decimal 102.
    // The time literal ends at its own zero byte, so put() copies six bytes and the seventh is the
    // zero left by the constructor.
    image.put(0, "BOOT").u16(4, 0x66).u8(6, 16).u8(7, 2).u32(10, 418).put(
        14, "\x07\xe8\x05\x1f\x0c\x1e\x00");
    // The chip name is stored back to front: DCBA in bytes 21 to 24 must read as ABCD.
    image.put(21, "DCBA").u8(25, 1).u8(30, 0x39).u8(31, 2).u8(36, 0x3a);
    // entries() supplies the two offsets expected below, 46 and 100. The 0xff written afterwards
    // lands on byte 100, right behind the 471 delay: read as two little-endian bytes, that delay
    // would be 0xffc8 = 65480 instead of 200.
    image.u8(37, 3).u32(38, 0x1234).u8(42, 0x3b).u8(43, 7).entries(200, 0);
    // Bytes after the data delay must not leak into it.
    image.put(46 + 54, QByteArray(1, '\xff'));
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_file(QStringLiteral("ldr.bin"), image.bytes());

    const Outcome<LoaderHeader> read = modify_ddr_bin::get_loader_param(QStringLiteral("ldr.bin"));
    QVERIFY(read.ok());
    // Points into read, which must stay alive for all the comparisons below.
    const LoaderHeader* header = &read.value();
    QCOMPARE(header->uiTag, QStringLiteral("BOOT"));
    QCOMPARE(header->ussize, QStringLiteral("102"));
    QCOMPARE(header->dwVersion, QStringLiteral("2.16"));
    QCOMPARE(header->dwMergeVersion, QStringLiteral("0x1a2"));
    QCOMPARE(header->stReleaseTime, QByteArray("\x07\xe8\x05\x1f\x0c\x1e\x00", 7));
    QCOMPARE(header->emSupportChip, QStringLiteral("ABCD"));
    QCOMPARE(header->uc471EntryCount, quint8(1));
    QCOMPARE(header->dw471EntryOffset, quint32(46));
    QCOMPARE(header->uc471EntrySize, quint8(0x39));
    QCOMPARE(header->uc472EntryCount, quint8(2));
    QCOMPARE(header->dw472EntryOffset, quint32(100));
    QCOMPARE(header->uc472EntrySize, quint8(0x3a));
    QCOMPARE(header->ucLoaderEntryCount, quint8(3));
    QCOMPARE(header->dwLoaderEntryOffset, quint32(0x1234));
    QCOMPARE(header->ucLoaderEntrySize, quint8(0x3b));
    // Flags and delays are held as decimal text, unlike the counts, offsets and sizes above. A
    // zero is the text "0", not an empty string.
    QCOMPARE(header->ucSignFlag, QStringLiteral("7"));
    QCOMPARE(header->ucRc4Flag, QStringLiteral("0"));
    QCOMPARE(header->dataDelay471, QStringLiteral("200"));
    QCOMPARE(header->dataDelay472, QStringLiteral("0"));
}

void TestLoaderHeader::version_texts_data() {
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("major");
    QTest::addColumn<quint32>("merge");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("merge_text");

    // Byte 7 comes before the dot and byte 6 after it, both in plain decimal, so 2 and 16 give
    // 2.16. The merge version is hexadecimal without padding: 418 gives 0x1a2.
    QTest::newRow("1.5, merge zero") << 5 << 1 << quint32(0) << "1.5"
                                     << "0x0";
    QTest::newRow("2.16, lower-case hex") << 16 << 2 << quint32(0x1a2) << "2.16"
                                          << "0x1a2";
    QTest::newRow("widest") << 255 << 255 << quint32(0xffffffff) << "255.255"
                            << "0xffffffff";
}

void TestLoaderHeader::version_texts() {
    QFETCH(int, minor);
    QFETCH(int, major);
    QFETCH(quint32, merge);
    QFETCH(QString, version);
    QFETCH(QString, merge_text);
    // Bytes 8 and 9 belong to the version field but must not enter its text.
    const LoaderHeader header =
        parsed(LoaderBytes().u8(6, minor).u8(7, major).u16(8, 0x0909).u32(10, merge).entries(0, 0));
    QCOMPARE(header.dwVersion, version);
    QCOMPARE(header.dwMergeVersion, merge_text);
}

void TestLoaderHeader::rc4_flag_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("flag");

    // A 1 in byte 44 counts 1 and a 1 in byte 45 counts 2, so both give 3. Any value other than 0
    // or 1 turns the whole flag to 0: the pair 1 2 does not keep the 1 from its first byte.
    QTest::newRow("1 1") << 1 << 1 << "3";
    QTest::newRow("0 1") << 0 << 1 << "2";
    QTest::newRow("1 0") << 1 << 0 << "1";
    QTest::newRow("0 0") << 0 << 0 << "0";
    QTest::newRow("1 2") << 1 << 2 << "0";
    QTest::newRow("2 1") << 2 << 1 << "0";
}

void TestLoaderHeader::rc4_flag() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, flag);
    QCOMPARE(parsed(LoaderBytes().u8(44, first).u8(45, second).entries(0, 0)).ucRc4Flag, flag);
}

void TestLoaderHeader::byte_fields_escape_what_is_not_plain_text() {
    // The backslash is escaped too, so an escape in the text cannot be confused with stored
    // characters. The chip bytes are reversed before escaping: 22 42 27 80 becomes 80 27 42 22, of
    // which only 42, the letter B, stays as it is.
    const LoaderHeader header =
        parsed(LoaderBytes().put(0, QByteArray("L\\\0\x7f", 4)).put(21, "\"B'\x80").entries(0, 0));
    QCOMPARE(header.uiTag, QStringLiteral("L\\x5c\\x00\\x7f"));
    QCOMPARE(header.emSupportChip, QStringLiteral("\\x80\\x27B\\x22"));
}

void TestLoaderHeader::short_images_give_no_header_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("failure");

    const QString header_short =
        QStringLiteral("the loader header needs 46 bytes, the file holds 45");
    QTest::newRow("45 bytes") << QByteArray(45, 'x') << header_short;
    // An entry at offset 0 needs 54 bytes and the image has 46. Both offsets are 0 here, and the
    // 471 entry is the one reported.
    QTest::newRow("header only, entries at 0")
        << LoaderBytes().bytes() << "the 471 entry at offset 0 is cut short";
    // Writing byte 99 makes the image 100 bytes long, while an entry at 47 needs 47 + 54 = 101.
    QTest::newRow("471 entry one byte short") << LoaderBytes().u32(26, 47).put(99, "x").bytes()
                                              << "the 471 entry at offset 47 is cut short";
    // The bad offset is set after entries(), which would otherwise put 100 back. In 32 bits
    // 0xffffffff + 54 wraps to 53, which looks like it fits in 154 bytes, so the bounds check has
    // to be done in a wider type.
    QTest::newRow("472 entry beyond the end")
        << LoaderBytes().entries(0, 0).u32(32, 0xffffffff).bytes()
        << "the 472 entry at offset 4294967295 is cut short";
}

void TestLoaderHeader::short_images_give_no_header() {
    QFETCH(QByteArray, image);
    QFETCH(QString, failure);
    const Outcome<LoaderHeader> header = parse_loader_header(image);
    QVERIFY(!header.ok());
    QCOMPARE(header.failure().kind, Failure::Kind::ReadFailed);
    QCOMPARE(header.failure().describe(), failure);
}

void TestLoaderHeader::pack_parameter_string_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("options");

    // The prefix ZU comes from the chip argument and ABCD from the header. The 471 delay is 0, so
    // -d is left out, while the 472 delay gives -s 5.
    QTest::newRow("the worked example")
        << LoaderBytes().put(0, "BOOT").put(21, "DCBA").u8(6, 2).u8(7, 1).entries(0, 5).bytes()
        << "ZU2100"
        << "-c -ZUABCD -v 1.2 -s 5 -r 0";
    // The tag "LDR " adds -n, and 0657 reads backwards as 7560. With both delays set, -d comes
    // before -s.
    QTest::newRow("LDR tag, both delays, RC4 3") << LoaderBytes()
                                                        .put(0, "LDR ")
                                                        .put(21, "0657")
                                                        .u8(6, 5)
                                                        .u8(7, 1)
                                                        .u8(44, 1)
                                                        .u8(45, 1)
                                                        .entries(3, 4)
                                                        .bytes()
                                                 << "ZE7560/ZE7561"
                                                 << "-c -ZE7560 -v 1.5 -n -d 3 -s 4 -r 3";
    // Only the tag exactly "LDR " marks a loader of the older kind.
    QTest::newRow("a tag that only begins with LDR")
        << LoaderBytes().put(0, "LDR!").put(21, "0657").u8(6, 5).u8(7, 1).entries(0, 0).bytes()
        << "ZE7560/ZE7561"
        << "-c -ZE7560 -v 1.5 -r 0";
    QTest::newRow("no delays still gives -r")
        << LoaderBytes().put(0, "BOOT").put(21, "0017").entries(0, 0).bytes() << "Other"
        << "-c -ZE7100 -v 0.0 -r 0";
}

void TestLoaderHeader::pack_parameter_string() {
    QFETCH(QByteArray, image);
    QFETCH(QString, chip);
    QFETCH(QString, options);
    const Outcome<LoaderHeader> header = parse_loader_header(image);
    QVERIFY(header.ok());
    QCOMPARE(pack_options::pack_parameter_string(header.value(), chip), options);
}

// Only the start of the first name decides: ZU gives ZU, and everything else falls back to ZE,
// even QB20/ZU2600 with its ZU in second place.
void TestLoaderHeader::family_prefix_data() {
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("ZE pair") << "ZE7560/ZE7561"
                             << "ZE";
    QTest::newRow("ZU pair") << "ZU2600/ZU2601"
                             << "ZU";
    QTest::newRow("ZE with a foreign second name") << "ZE6200/QB20"
                                                   << "ZE";
    QTest::newRow("foreign first name") << "QB20/ZU2600"
                                        << "ZE";
    QTest::newRow("Other") << "Other"
                           << "ZE";
    QTest::newRow("NULL") << "NULL"
                          << "ZE";
    QTest::newRow("lower case is not a family") << "zu2600"
                                                << "ZE";
}

void TestLoaderHeader::family_prefix() {
    QFETCH(QString, chip);
    QFETCH(QString, prefix);
    QCOMPARE(pack_options::family_prefix(chip), prefix);
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoaderHeader)
#include "test_loader_header.moc"
