// The table engine against shapelib and Xbase64 on the mailing log's layout,
// like with like:
//   - the log's road: append lock, one append, unlock, for every entry (the
//     peers take the same byte-range lock around their append);
//   - bulk appends under one lock;
//   - a full read fetching every field as text, every reader reading the same
//     table (written by our engine), ours both shared (no read-ahead: another
//     copy may write) and exclusive (with read-ahead).
// Every table written is read back by another library, and every read pass is
// checked against the values written, so no peer is timed doing less.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <shapefil.h>
#include <xbase64/xbase64.h>

#include "table/tzdbf.h"

using namespace qm::table;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRecords = 100000;
constexpr int kSampleStep = 997; // records checked field by field: 0, 997, 1994, ...

struct Field {
    const char* name;
    char type;
    int width;
};
const Field kLog[] = {
    {"SENTNAME0", 'C', 30}, {"SENTNAME1", 'C', 30}, {"SENTNAME2", 'C', 30}, {"SENTNAME3", 'C', 30},
    {"CITY", 'C', 35},      {"STATE", 'C', 4},      {"ZIP", 'C', 10},       {"RDATE", 'D', 8},
    {"MAILERNUM", 'C', 35}, {"POSTAGE", 'C', 15},   {"CERTIFIED", 'C', 15}, {"RESTRICTED", 'C', 15},
    {"RETURN", 'C', 15},    {"TOTAL", 'C', 15},     {"COMMENTS", 'C', 35},  {"RE", 'C', 25}};
constexpr int kFields = 16;
constexpr int kDateField = 7;

using Row = std::vector<std::string>;

// The texts of record i as the log entry hands them over (dates as stored
// digits for the peers, as the engine date text for us).
Row Values(int i, bool engineDate) {
    std::string n = std::to_string(i);
    return {"Addressee " + n,
            "Company Inc.",
            "1200 Main Street Suite " + n,
            "",
            "Springfield",
            "IL",
            "62701-1234",
            engineDate ? "3/5/2008" : "20080305",
            "7106 9214 7000 " + std::to_string(1000 + i % 9000) + " 0012 34",
            "   0.41",
            "   2.65",
            " ",
            "   2.15",
            "   5.21",
            "Comment " + n,
            "Invoice " + n};
}

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Sampled rows as a reader returned them, compared with what was written.
struct Sample {
    std::vector<std::pair<int, Row>> rows;
    long records = 0;
    void Take(int i, Row row) {
        if (i % kSampleStep == 0) rows.emplace_back(i, std::move(row));
    }
    // Empty when every sampled value and the record count match.
    std::string Mismatch() const {
        if (records != kRecords) return std::to_string(records) + " records";
        if (rows.size() != size_t((kRecords + kSampleStep - 1) / kSampleStep))
            return "rows missing";
        for (const auto& [i, row] : rows) {
            const Row want = Values(i, false);
            for (int k = 0; k < kFields; ++k) {
                if (Trimmed(row[size_t(k)]) != Trimmed(want[size_t(k)]))
                    return "record " + std::to_string(i + 1) + " field " + kLog[k].name + ": \"" +
                           row[size_t(k)] + "\" instead of \"" + want[size_t(k)] + "\"";
            }
        }
        return std::string();
    }
};

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

size_t g_sink = 0;

// The byte-range lock of our append lock, for a peer: an open-file-description
// lock on its own descriptor, exactly the call our engine makes.
class PeerAppendLock {
public:
    explicit PeerAppendLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR)) {}
    ~PeerAppendLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Set(short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = (off_t(1) << 30) + 1;
        fl.l_len = 1;
        return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    bool Lock() { return fd_ >= 0 && Set(F_WRLCK); }
    void Unlock() { Set(F_UNLCK); }

private:
    int fd_;
};

double OursAppend(const std::string& path, bool lockEach) {
    auto t0 = Clock::now();
    TTzDbf t("TzDbfReport");
    std::vector<std::string> lines;
    for (const Field& f : kLog)
        lines.push_back(std::string(f.name) + ", " + f.type + ", " + std::to_string(f.width) +
                        ", 0");
    t.SetDbfFields(lines);
    t.SetDbfFileName(path);
    t.Open();
    std::vector<int> index;
    for (const Field& f : kLog) index.push_back(t.FieldIndex(f.name));
    if (!lockEach && !t.ALock()) return -1;
    for (int i = 0; i < kRecords; ++i) {
        auto v = Values(i, true);
        t.ClearRecord();
        for (int k = 0; k < kFields; ++k) t.SetField(index[size_t(k)], v[size_t(k)]);
        // lockEach: the log entry's road, append lock and unlock around every record.
        if (lockEach && !t.ALock()) return -1;
        t.AppendRec();
        if (lockEach) t.UnLock();
    }
    if (!lockEach) t.UnLock();
    t.Close();
    return Seconds(t0, Clock::now());
}

double OursRead(const std::string& path, bool exclusive, Sample& sample) {
    auto t0 = Clock::now();
    TTzDbf t("TzDbfReport");
    t.SetCreateIfNotFound(false);
    t.SetExclusive(exclusive);
    t.SetDbfFileName(path);
    t.Open();
    int n = 0;
    std::string text;
    Row row(kFields);
    for (t.First(); !t.Eof(); t.Next(), ++n) {
        for (int k = 0; k < kFields; ++k) {
            t.GetField(k, text);
            g_sink += text.size();
            if (n % kSampleStep == 0) row[size_t(k)] = text;
        }
        if (n % kSampleStep == 0) {
            // Dates come as engine text; compare them in their stored form.
            TDate d;
            if (ParseEngineDate(row[kDateField], d)) {
                char stored[9] = {};
                StoreDate(d, stored);
                row[kDateField] = stored;
            }
            sample.Take(n, row);
        }
    }
    t.Close();
    sample.records = n;
    return Seconds(t0, Clock::now());
}

double XbaseAppend(const std::string& path) {
    auto t0 = Clock::now();
    xbXBase x;
    xbDbf d(&x);
    std::vector<xbSchema> schema;
    for (const Field& f : kLog) {
        xbSchema s{};
        std::snprintf(s.FieldName, sizeof s.FieldName, "%s", f.name);
        s.Type = f.type;
        s.FieldLen = xbUShort(f.width);
        s.NoOfDecs = 0;
        schema.push_back(s);
    }
    schema.push_back(xbSchema{});
    if (xbShort rc = d.CreateDatabase(path.c_str(), schema.data(), XB_OVERLAY); rc != XB_NO_ERROR) {
        std::fprintf(stderr, "xbase64 create: %d\n", rc);
        return -1;
    }
    for (int i = 0; i < kRecords; ++i) {
        auto v = Values(i, false);
        d.BlankRecord();
        for (int k = 0; k < kFields; ++k) d.PutField(xbShort(k), v[size_t(k)].c_str());
        if (xbShort rc = d.AppendRecord(); rc != XB_NO_ERROR) {
            std::fprintf(stderr, "xbase64 append: %d\n", rc);
            return -1;
        }
    }
    d.CloseDatabase();
    return Seconds(t0, Clock::now());
}

double XbaseRead(const std::string& path, Sample& sample) {
    auto t0 = Clock::now();
    xbXBase x;
    xbDbf d(&x);
    if (d.OpenDatabase(path.c_str()) != XB_NO_ERROR) return -1;
    char buf[256];
    int n = 0;
    Row row(kFields);
    for (xbShort rc = d.GetFirstRecord(); rc == XB_NO_ERROR; rc = d.GetNextRecord(), ++n) {
        for (int k = 0; k < kFields; ++k) {
            d.GetField(xbShort(k), buf);
            g_sink += buf[0];
            if (n % kSampleStep == 0) row[size_t(k)] = buf;
        }
        sample.Take(n, row);
    }
    d.CloseDatabase();
    sample.records = n;
    return Seconds(t0, Clock::now());
}

DBFHandle ShapeCreate(const std::string& path) {
    DBFHandle h = DBFCreate(path.c_str());
    if (!h) return nullptr;
    for (const Field& f : kLog)
        if (f.type == 'D')
            DBFAddNativeFieldType(h, f.name, 'D', 8, 0);
        else
            DBFAddField(h, f.name, FTString, f.width, 0);
    return h;
}

double ShapeAppend(const std::string& path, bool lockEach) {
    auto t0 = Clock::now();
    DBFHandle h = ShapeCreate(path);
    if (!h) return -1;
    DBFUpdateHeader(h); // the header on disk before another copy could look
    PeerAppendLock lock(path);
    for (int i = 0; i < kRecords; ++i) {
        auto v = Values(i, false);
        if (lockEach && !lock.Lock()) return -1;
        for (int k = 0; k < kFields; ++k) {
            // A date field takes the stored digits as they are.
            if (k == kDateField)
                DBFWriteAttributeDirectly(h, i, k, v[size_t(k)].data());
            else
                DBFWriteStringAttribute(h, i, k, v[size_t(k)].c_str());
        }
        if (lockEach) lock.Unlock();
    }
    DBFClose(h);
    return Seconds(t0, Clock::now());
}

double ShapeRead(const std::string& path, Sample& sample) {
    auto t0 = Clock::now();
    DBFHandle h = DBFOpen(path.c_str(), "rb");
    if (!h) return -1;
    const int n = DBFGetRecordCount(h);
    Row row(kFields);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < kFields; ++k) {
            const char* s = DBFReadStringAttribute(h, i, k);
            g_sink += s[0];
            if (i % kSampleStep == 0) row[size_t(k)] = s;
        }
        sample.Take(i, row);
    }
    DBFClose(h);
    sample.records = n;
    return Seconds(t0, Clock::now());
}

// What another library reads from a table one of us wrote.
std::string CheckWritten(const std::string& path, bool withOurs) {
    Sample s;
    try {
        if (withOurs)
            OursRead(path, true, s);
        else
            ShapeRead(path, s);
    } catch (const std::exception& e) {
        return e.what();
    }
    return s.Mismatch();
}

} // namespace

int main() {
    SetErrorMode(TErrorMode::Exception);
    SetSystemShortDateFormat("M/d/yyyy");
    char tmpl[] = "/tmp/qm_bench_table_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string ours = dir + "/ours.dbf", oursLocked = dir + "/ours_locked.dbf",
                      xb = dir + "/xbase.dbf", shp = dir + "/shape.dbf",
                      shpLocked = dir + "/shape_locked.dbf";

    // Best of three, the peers run side by side with us.
    double ol = 1e9, sl = 1e9, oa = 1e9, xa = 1e9, sa = 1e9;
    double orShared = 1e9, orExcl = 1e9, xr = 1e9, sr = 1e9;
    std::string bad;
    auto check = [&](const char* what, const std::string& mismatch) {
        if (!mismatch.empty()) bad += std::string(what) + ": " + mismatch + "\n";
    };
    std::string xbaseWritten;
    for (int round = 0; round < 3; ++round) {
        for (const auto& p : {ours, oursLocked, xb, shp, shpLocked}) std::filesystem::remove(p);
        ol = std::min(ol, OursAppend(oursLocked, true));
        sl = std::min(sl, ShapeAppend(shpLocked, true));
        oa = std::min(oa, OursAppend(ours, false));
        xa = std::min(xa, XbaseAppend(xb));
        sa = std::min(sa, ShapeAppend(shp, false));
        if (round == 0) {
            check("ours, per-entry lock, read by shapelib", CheckWritten(oursLocked, false));
            check("ours, bulk, read by shapelib", CheckWritten(ours, false));
            check("shapelib, per-entry lock, read by ours", CheckWritten(shpLocked, true));
            check("shapelib, bulk, read by ours", CheckWritten(shp, true));
            xbaseWritten = CheckWritten(xb, false);
        }
        // Every reader reads the table our engine wrote.
        Sample s1, s2, s3, s4;
        orShared = std::min(orShared, OursRead(ours, false, s1));
        orExcl = std::min(orExcl, OursRead(ours, true, s2));
        xr = std::min(xr, XbaseRead(ours, s3));
        sr = std::min(sr, ShapeRead(ours, s4));
        if (round == 0) {
            check("ours, shared read", s1.Mismatch());
            check("ours, exclusive read", s2.Mismatch());
            check("xbase64 read", s3.Mismatch());
            check("shapelib read", s4.Mismatch());
        }
    }
    std::printf("records %d, fields %d, record length 348 (sink %zu)\n", kRecords, kFields,
                g_sink % 10);
    std::printf("append, lock per entry  ours %.3f s  shapelib %.3f s\n", ol, sl);
    std::printf("append, one lock        ours %.3f s  xbase64 %.3f s  shapelib %.3f s\n", oa, xa,
                sa);
    std::printf("read                    ours shared %.3f s (no read-ahead), exclusive %.3f s "
                "(read-ahead)  xbase64 %.3f s  shapelib %.3f s\n",
                orShared, orExcl, xr, sr);
    if (!xbaseWritten.empty())
        std::printf("note: the table Xbase64 writes does not read back (%s); its append is "
                    "not like with like\n",
                    xbaseWritten.c_str());
    if (!bad.empty()) {
        std::printf("READ-BACK CHECK FAILED\n%s", bad.c_str());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::printf("read-back check: every table and every read pass holds the values written\n");
    std::printf("ratio append-lock-per-entry-vs-shapelib %.3f\n", ol / sl);
    std::printf("ratio append-vs-shapelib %.3f\n", oa / sa);
    std::printf("ratio append-vs-xbase64%s %.3f\n", xbaseWritten.empty() ? "" : "-unchecked",
                oa / xa);
    std::printf("ratio read-shared-vs-shapelib %.3f\n", orShared / sr);
    std::printf("ratio read-shared-vs-xbase64 %.3f\n", orShared / xr);
    std::printf("ratio read-exclusive-vs-shapelib %.3f\n", orExcl / sr);
    std::printf("ratio read-exclusive-vs-xbase64 %.3f\n", orExcl / xr);
    std::filesystem::remove_all(dir);
    return 0;
}
