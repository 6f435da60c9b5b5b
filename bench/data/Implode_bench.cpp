// Implode and explode throughput (MB/s of uncompressed data, one core) and the
// compression ratio, for the 1 KB and 4 KB dictionaries, on the kinds of files
// a job archive holds: job tables (database files of sheet rows, reflectance
// rows and patch values) and text (the job's INI file and exports).
//
// Goals: explode at least 200 MB/s, implode at least 40 MB/s.
// Run from the release preset: build/release/bin/bench_implode

#include "data/Implode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A database file laid out like a job folder's tables: sheet rows with times
// and counters, one reflectance row (35 hundredths) per patch and sheet, one
// patch value row per patch and sheet. Values drift as real press sheets do.
Bytes makeJobTables()
{
    // mkstemp only reserves a unique name. The file is closed and removed so that sqlite3_open
    // creates a fresh, empty database under that name.
    char path[] = "/tmp/korvex-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return {};
    ::close(fd);
    std::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path, &db);
    // Every insert below runs inside this one BEGIN and is committed once after the loops, so the
    // file is written in a single transaction.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE;"
                 "CREATE TABLE sheet(number INTEGER, time INTEGER, type INTEGER, status INTEGER, tags INTEGER,"
                 " note TEXT, pressSpeed REAL);"
                 "CREATE TABLE reflectance(sheet INTEGER, patch INTEGER, r BLOB);"
                 "CREATE TABLE patchvalue(sheet INTEGER, patch INTEGER, computation INTEGER, value INTEGER);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    // The fixed seed (7 in makeText) makes the corpus identical on every run, so ratios and
    // throughput compare across runs.
    std::mt19937 rng(42);
    sqlite3_stmt *sheet, *refl, *value;
    sqlite3_prepare_v2(db, "INSERT INTO sheet VALUES(?,?,?,?,?,?,?)", -1, &sheet, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO reflectance VALUES(?,?,?)", -1, &refl, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO patchvalue VALUES(?,?,?,?)", -1, &value, nullptr);
    // 60 sheets of 120 patches each give 7,200 reflectance rows and 21,600 patch value rows.
    for (int s = 1; s <= 60; ++s) {
        sqlite3_bind_int(sheet, 1, s);
        sqlite3_bind_int64(sheet, 2, 1767225600 + s * 97);
        sqlite3_bind_int(sheet, 3, 1);
        // Status is 2 on every seventh sheet and 1 otherwise.
        sqlite3_bind_int(sheet, 4, 1 + (s % 7 == 0));
        // Tags are 8, with bit 13 added on every third sheet.
        sqlite3_bind_int64(sheet, 5, 8 | (s % 3 == 0 ? 1 << 13 : 0));
        sqlite3_bind_text(sheet, 6, s % 5 ? "" : "OK sheet", -1, SQLITE_STATIC);
        sqlite3_bind_double(sheet, 7, 12000 + s % 4 * 250);
        sqlite3_step(sheet);
        sqlite3_reset(sheet);
        for (int p = 0; p < 120; ++p) {
            std::uint8_t r[70];
            for (int w = 0; w < 35; ++w) {
                // base depends only on patch and band (500 to 8499), so every sheet repeats the
                // same pattern, and the generator adds a drift of -3 to +3. Each value is stored
                // as two bytes, low byte first, so 35 values fill the 70 bytes.
                const int base = 500 + (p * 37 + w * 211) % 8000;
                const int v = base + static_cast<int>(rng() % 7) - 3;
                r[2 * w] = static_cast<std::uint8_t>(v);
                r[2 * w + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            sqlite3_bind_int(refl, 1, s);
            sqlite3_bind_int(refl, 2, p);
            // SQLITE_TRANSIENT makes SQLite copy r, which is refilled for the next patch.
            sqlite3_bind_blob(refl, 3, r, sizeof r, SQLITE_TRANSIENT);
            sqlite3_step(refl);
            sqlite3_reset(refl);
            for (int c = 0; c < 3; ++c) {
                sqlite3_bind_int(value, 1, s);
                sqlite3_bind_int(value, 2, p);
                sqlite3_bind_int(value, 3, c);
                sqlite3_bind_int(value, 4, 1400 + (p * 13 + c * 300) % 900 + static_cast<int>(rng() % 9));
                sqlite3_step(value);
                sqlite3_reset(value);
            }
        }
    }
    sqlite3_finalize(sheet);
    sqlite3_finalize(refl);
    sqlite3_finalize(value);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The file is read only after sqlite3_close, so the bytes are the complete database file as
    // written to disk.
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    return bytes;
}

// Text as a job leaves it: INI sections and a spectral export in CSV.
Bytes makeText()
{
    std::mt19937 rng(7);
    std::string s = "[Identification]\r\nJobName=Brochure 2026\r\nProject=Spring\r\nVersion=2.52\r\n\r\n";
    char field[96];
    for (int i = 0; i < 40; ++i) {
        std::snprintf(field, sizeof field, "[Key%d]\r\nInk=Cyan\r\nTarget=1.45\r\nTolerance=0.10\r\n", i);
        s += field;
    }
    s += "Sheet,Patch,Type,Ink";
    for (int nm = 400; nm <= 700; nm += 10) {
        std::snprintf(field, sizeof field, ",%d", nm);
        s += field;
    }
    s += "\r\n";
    // Rows are appended until the text reaches at least 1 MiB (1 << 20). The inner check can also
    // stop partway through a sheet.
    for (int sheet = 1; s.size() < (1u << 20); ++sheet) {
        for (int p = 0; p < 40 && s.size() < (1u << 20); ++p) {
            std::snprintf(field, sizeof field, "%d,%d,%s,%s", sheet, p, p % 4 ? "Tint" : "Solid",
                          p % 3 ? "Magenta" : "Cyan");
            s += field;
            for (int w = 0; w < 31; ++w) {
                // Each value is 5 to 94 from the patch and band pattern, plus 0.00 to 0.99 at
                // random. There is one value per column from 400 to 700 nm in steps of 10 (31
                // columns).
                std::snprintf(field, sizeof field, ",%.2f", 5.0 + (p * 7 + w * 3) % 90 + (rng() % 100) / 100.0);
                s += field;
            }
            s += "\r\n";
        }
    }
    return Bytes(s.begin(), s.end());
}

const Bytes& corpus(int which)
{
    // Function-local statics build each corpus once, on first use, and every benchmark case shares
    // it.
    static const Bytes tables = makeJobTables();
    static const Bytes text = makeText();
    return which == 0 ? tables : text;
}

// Couples the codec callbacks to a byte source (in, read from position) and a growing destination
// (out).
struct Io {
    const Bytes* in;
    std::size_t position = 0;
    Bytes* out;
};

unsigned readIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& io = *static_cast<Io*>(param);
    // Copies at most *size bytes, or fewer at the end of the input, and returns the count copied.
    // The count is 0 once the input is used up.
    const std::size_t n = std::min<std::size_t>(*size, io.in->size() - io.position);
    std::memcpy(buffer, io.in->data() + io.position, n);
    io.position += n;
    return static_cast<unsigned>(n);
}

void writeIo(std::uint8_t* buffer, unsigned* size, void* param)
{
    auto& io = *static_cast<Io*>(param);
    // Each block the codec writes is appended to the destination.
    io.out->insert(io.out->end(), buffer, buffer + *size);
}

Bytes implode(const Bytes& input, unsigned dictionary, data::DclWorkBuffer& work)
{
    Bytes out;
    // Reserves room for output up to 64 bytes larger than the input.
    out.reserve(input.size() + 64);
    Io io{&input, 0, &out};
    // Always uses binary mode; the dictionary size comes from the benchmark argument (1024 or
    // 4096).
    data::DclImplode(readIo, writeIo, work, &io, data::kDclBinary, dictionary);
    return out;
}

void BM_Implode(benchmark::State& state)
{
    const Bytes& input = corpus(static_cast<int>(state.range(0)));
    const auto dictionary = static_cast<unsigned>(state.range(1));
    // The work buffer is allocated once per case and reused by every iteration.
    auto work = std::make_unique<data::DclWorkBuffer>();
    std::size_t packed = 0;
    for (auto _ : state) {
        const Bytes out = implode(input, dictionary, *work);
        // Only the last iteration's packed size is kept; the output is the same on every pass, so
        // it feeds the ratio counter.
        packed = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    // ratio = uncompressed / compressed; for example, 1,048,576 bytes packed to 262,144 gives 4.
    state.counters["ratio"] = static_cast<double>(input.size()) / static_cast<double>(packed);
    state.counters["kB"] = static_cast<double>(input.size()) / 1024.0;
}

void BM_Explode(benchmark::State& state)
{
    const Bytes& input = corpus(static_cast<int>(state.range(0)));
    const auto dictionary = static_cast<unsigned>(state.range(1));
    auto work = std::make_unique<data::DclWorkBuffer>();
    // Compression runs once, outside the timed loop, so only explode is measured.
    const Bytes packed = implode(input, dictionary, *work);
    Bytes out;
    out.reserve(input.size());
    for (auto _ : state) {
        // clear keeps the reserved capacity, so iterations after the first do not reallocate.
        out.clear();
        Io io{&packed, 0, &out};
        // A failed explode or an output length different from the input marks the case failed
        // instead of reporting a speed.
        if (data::DclExplode(readIo, writeIo, *work, &io) != data::DclResult::Ok || out.size() != input.size())
            state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
    state.counters["ratio"] = static_cast<double>(input.size()) / static_cast<double>(packed.size());
}

// Arguments: corpus (0 job tables, 1 text), dictionary size.
BENCHMARK(BM_Implode)->ArgNames({"tables0_text1", "dict"})->ArgsProduct({{0, 1}, {1024, 4096}})->Unit(benchmark::kMillisecond);
// Each benchmark runs four cases: two corpora times two dictionary sizes.
BENCHMARK(BM_Explode)->ArgNames({"tables0_text1", "dict"})->ArgsProduct({{0, 1}, {1024, 4096}})->Unit(benchmark::kMillisecond);

} // namespace
