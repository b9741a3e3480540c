// Fills the database named by OTKUP_BENCH_CONNINFO (schema and demo registers loaded) with a
// company's three seasons of purchases, deterministically from a seed, through COPY.
//
//   season_gen [--producers N] [--points N] [--days N] [--seed N]
//
// Full scale is 2 000 producers at 20 purchase points; one tenth is 200 producers at 2 points.
// Each producer brings the same number of documents at either scale, so a partner's history
// (and its crate balance over all movements) is as long at one tenth as at full scale.
#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Run size and seed; the defaults are the full scale. main overwrites them from the command line
// and checks the ranges before touching the database.
struct options {
    int producers = 2000;
    int points = 20;
    int days = 90;
    uint64_t seed = 20240601;
};

// splitmix64: the same numbers on every platform and standard library.
struct rng {
    // The whole generator state. main keeps one generator for the run, so the data depends on the
    // order of the draws: adding, removing or moving a draw changes what follows it for the same
    // seed.
    uint64_t s;
    uint64_t next() {
        uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // n must be positive, since it is the divisor; the result lies in 0..n-1.
    int below(int n) { return int(next() % uint64_t(n)); }
    // Both ends are included: between(4, 6) gives 4, 5 or 6.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
};

// Ends the process at once, without running the destructors of main's locals. The server rolls
// back transactions still open when their connections drop, but tables already committed stay
// loaded.
[[noreturn]] void fail(PGconn* c, const char* what) {
    std::fprintf(stderr, "season_gen: %s: %s\n", what, c ? PQerrorMessage(c) : "");
    std::exit(1);
}

PGconn* connect() {
    const char* ci = std::getenv("OTKUP_BENCH_CONNINFO");
    PGconn* c = PQconnectdb(ci ? ci : "");
    if (PQstatus(c) != CONNECTION_OK) fail(c, "connect");
    // A bulk load of history: headers, lines, crates, allocations and pallets arrive on separate
    // connections, each in its own transaction, so the rules that a client's writes meet (a posted
    // document is frozen, a line needs its header, an allocation its pallet) could not see each
    // other's rows yet. They are off for the load; what they keep is checked once at the end.
    PGresult* r = PQexec(c, "SET session_replication_role = replica");
    // The setting belongs to one session, so it is made here, where the admin connection and the
    // copiers' connections all come from. It silences ordinary triggers and foreign keys; unique,
    // check and not-null constraints still apply.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(c, "session_replication_role");
    PQclear(r);
    return c;
}

void exec(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    auto st = PQresultStatus(r);
    // Both outcomes count as success because the callers also run SELECTs for their effect, such
    // as setval, and drop the rows.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s\n", sql.c_str());
        // Clearing the result first loses nothing: fail reads the message from the connection, not
        // from the result.
        PQclear(r);
        fail(c, "statement");
    }
    PQclear(r);
}

// One table's COPY on its own connection, so that all tables stream at once.
class copier {
public:
    // Opens a transaction and puts the connection into COPY mode, where it takes rows and no other
    // statement until finish(). The calls that build a row must follow the order of the column
    // list. The table pointer is kept, not copied, so it must outlive the object; callers pass
    // literals.
    copier(const char* table, const char* columns) : table_(table) {
        c_ = connect();
        exec(c_, "BEGIN");
        std::string sql = std::string("COPY public.") + table + " (" + columns + ") FROM STDIN";
        PGresult* r = PQexec(c_, sql.c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN) fail(c_, sql.c_str());
        PQclear(r);
        buf_.reserve(1 << 20);
    }
    // Closing without finish() leaves the COPY uncommitted, and the server discards its rows.
    ~copier() { PQfinish(c_); }

    // Appends one field; fields of a row are separated by tabs, rows end with row().
    copier& f(const std::string& v) { sep(); buf_ += v; return *this; }
    // Text goes out unescaped, so a value must hold no tab, newline or backslash, which COPY's
    // text format reads as its own signs.
    copier& f(const char* v) { sep(); buf_ += v; return *this; }
    copier& f(long long v) { sep(); buf_ += std::to_string(v); return *this; }
    // Needed beside the long long overload: without it a literal 0 would convert equally well to
    // long long and to a null const char*, and f(0) would not compile.
    copier& f(int v) { return f((long long)v); }
    // COPY's default mark for NULL in text format; an empty field would be read as an empty string
    // instead.
    copier& null() { sep(); buf_ += "\\N"; return *this; }
    // A decimal held as an integer of `scale` places.
    copier& dec(long long v, int scale) {
        sep();
        // The sign is written first and the rest works on the magnitude, so a value such as -5 at
        // 2 places keeps its minus: -0.05.
        if (v < 0) buf_ += '-', v = -v;
        long long p = 1;
        for (int i = 0; i < scale; ++i) p *= 10;
        buf_ += std::to_string(v / p);
        if (scale) {
            std::string frac = std::to_string(v % p);
            buf_ += '.';
            // The remainder loses its leading zeros as a number, so they are put back: 25005 at 2
            // places splits into 250 and 5 and is written 250.05.
            buf_.append(size_t(scale) - frac.size(), '0');
            buf_ += frac;
        }
        return *this;
    }
    void row() {
        buf_ += '\n';
        first_ = true;
        ++rows_;
        // Rows are gathered and sent about a mebibyte at a time, which spares a libpq call for
        // each row.
        if (buf_.size() > (1 << 20)) flush();
    }
    // Sends the rest, ends the COPY and commits; call it once, after the last row. Returns the
    // number of rows for the closing report.
    long long finish() {
        flush();
        if (PQputCopyEnd(c_, nullptr) != 1) fail(c_, table_);
        PGresult* r;
        // The results must be read until null before the connection accepts another command, here
        // the COMMIT. Errors in the copied rows also surface here, not when they were queued.
        while ((r = PQgetResult(c_))) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) fail(c_, table_);
            PQclear(r);
        }
        exec(c_, "COMMIT");
        return rows_;
    }

private:
    void sep() {
        // first_ is set again by row(), so the tab comes between fields and not before the first
        // one.
        if (!first_) buf_ += '\t';
        first_ = false;
    }
    void flush() {
        if (!buf_.empty() && PQputCopyData(c_, buf_.data(), int(buf_.size())) != 1) fail(c_, table_);
        buf_.clear();
    }
    const char* table_;
    PGconn* c_;
    std::string buf_;
    bool first_ = true;
    long long rows_ = 0;
};

// Zero-padded register code: code('S', 3, 7) is S007. A number wider than the width is kept whole,
// so codes stay distinct but grow longer.
std::string code(char prefix, int width, long long n) {
    std::string s = std::to_string(n);
    return std::string(1, prefix) + std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}
std::string pad6(long long n) {
    std::string s = std::to_string(n);
    return std::string(size_t(std::max(0, 6 - int(s.size()))), '0') + s;
}

// Days since 1970-01-01 to ISO text (civil from days).
std::string iso(int z) {
    // Moves the origin to 1 March of year 0. Counting years from March puts the leap day at the
    // year's end, so month lengths follow one formula; January and February are given back to the
    // next civil year below. Day 0 gives 1970-01-01.
    z += 719468;
    int era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int y = int(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02u-%02u", y, m, d);
    return b;
}
// The inverse of iso: 2024-06-01 gives 19875. main adds day offsets to such a number and turns the
// sum back into text.
int days_from_civil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int(doe) - 719468;
}

// One article on offer. pick_goods draws from 0..99, so the weights in the table must add up to
// 100: a smaller sum would send the remainder to the first article, a larger one would starve the
// last.
struct goods {
    const char* roba;
    long long price;  // with VAT, 2 places
    int weight;       // share of the lines
};
// The demo company's purchase goods.
const goods kGoods[] = {{"100001", 25000, 40}, {"100002", 19000, 20}, {"100003", 12000, 20},
                        {"100004", 8000, 8},   {"100005", 3500, 8},   {"100006", 3000, 4}};

// Walks the table, taking each weight off the draw until it fits: 65 becomes 25, then 5, which is
// under 20 and picks 100003. The returned pointer is to a literal and stays valid for the run.
const char* pick_goods(rng& r) {
    int x = r.below(100);
    for (const goods& g : kGoods) {
        if (x < g.weight) return g.roba;
        x -= g.weight;
    }
    return kGoods[0].roba;
}
// Finds the article by its code and falls back to the first one for an unknown code, so the
// reference is valid in either case.
const goods& goods_of(const char* roba) {
    for (const goods& g : kGoods)
        if (std::strcmp(g.roba, roba) == 0) return g;
    return kGoods[0];
}

}  // namespace

int main(int argc, char** argv) {
    options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        // Text that is not a number reads as 0, which the range check below refuses for the counts
        // but which is a valid seed.
        long long v = std::atoll(argv[i + 1]);
        if (a == "--producers") o.producers = int(v);
        else if (a == "--points") o.points = int(v);
        else if (a == "--days") o.days = int(v);
        else if (a == "--seed") o.seed = uint64_t(v);
        else {
            std::fprintf(stderr, "usage: season_gen [--producers N] [--points N] [--days N] [--seed N]\n");
            return 2;
        }
    }
    // Seasons start on 1 June, so 120 days end on 28 September and a season's dates stay within
    // its year. 999 points are as many as the three-digit point codes hold.
    if (o.producers < 1 || o.points < 1 || o.points > 999 || o.days < 1 || o.days > 120) {
        std::fprintf(stderr, "season_gen: producers >= 1, points 1..999, days 1..120\n");
        return 2;
    }
    auto t0 = std::chrono::steady_clock::now();
    rng r{o.seed};

    // The demo's documents, pallets and book give way to the season's.
    PGconn* admin = connect();
    exec(admin, "SET client_min_messages = warning");
    // Outside a transaction block this commits by itself, which matters: its exclusive locks, if
    // still held, would block the copiers' COPY on their own connections. Without CASCADE,
    // TRUNCATE refuses a table that an unlisted table references, so a new referencing table must
    // join the list.
    exec(admin,
         "TRUNCATE otkupm, otkupm1, amb_promet, otkupm1_palete, paleta_sif, otkup_obr_rob, otkup_obr_rob2,"
         " otkup_obr_rob_palete, obr_rob, obr_rob1, obr_rob2, obr_robi, obr_robk, roba, kepu, komit,"
         " fak_rob, fak_rob1, fak_usl, fak_usl1, kn_pis, kn_pisusl, vp_kal, vp_kal1, vp_kalu, vp_kalk, vp_kalav,"
         " vp_kal_car, k_pdvu, k_pdvu_temp, k_pdvi");
    exec(admin, "DELETE FROM rj WHERE rj LIKE 'S%'");
    // These prefixes must match the ones given to code() below, or a repeated run would leave the
    // earlier run's rows behind.
    exec(admin, "DELETE FROM kom_sif WHERE komitent LIKE 'P%' OR komitent LIKE 'U%'");

    // Purchase points: every fourth belongs to a purchaser, who is a partner too.
    const int U = o.points, P = o.producers;
    std::vector<std::string> point(U);
    // An empty owner means the point has no purchaser. With 20 points, S002, S006, S010, S014 and
    // S018 have one; S002 belongs to U00002.
    std::vector<std::string> owner(U);
    {
        copier rj("rj", "rj, naziv_rj, tip_rj, komitent");
        copier kom("kom_sif", "komitent, naziv, naziv1, adresa, mesto, pib, bpg, u_pdv, tip_kom");
        for (int u = 0; u < U; ++u) {
            point[u] = code('S', 3, u + 1);
            if (u % 4 == 1) {
                owner[u] = code('U', 5, u + 1);
                kom.f(owner[u]).f("Otkupljivač " + std::to_string(u + 1)).f("").f("Selo bb").f("Arilje")
                    .f(std::to_string(100000000 + u)).f("").f("t").f(point[u]).row();
            }
            rj.f(point[u]).f("Otkupno mesto " + std::to_string(u + 1)).f("20");
            if (owner[u].empty()) rj.null(); else rj.f(owner[u]);
            rj.row();
        }
        // The point p % U and the VAT mark at p % 50 are worked out again for the documents below.
        // Both places must use the same rule, or documents would disagree with the partner
        // register.
        for (int p = 0; p < P; ++p)
            kom.f(code('P', 5, p + 1)).f("Proizvođač " + std::to_string(p + 1)).f("").f("Zaseok " + std::to_string(p % 97))
                .f("Arilje").f(std::to_string(1000000000000LL + p)).f(std::to_string(712000000000LL + p))
                .f(p % 50 == 0 ? "t" : "f").f(point[p % U]).row();
        rj.finish();
        kom.finish();
    }

    // A few producers bring much more than the rest: the weight repeats every 200 producers, so
    // one tenth of the company has the same spread.
    std::vector<double> cum(P);
    {
        // cum holds running totals for pick_producer. Each 200 producers weigh 4 x 12 + 16 x 3 +
        // 180 x 1 = 276, so of their 15000 documents a season one of the largest can expect about
        // 652 and an ordinary one about 54.
        double s = 0;
        for (int p = 0; p < P; ++p) {
            int k = p % 200;
            s += k < 4 ? 12.0 : k < 20 ? 3.0 : 1.0;
            cum[p] = s;
        }
    }
    auto pick_producer = [&](rng& g) {
        // The top 53 bits fill a double's precision and give a fraction in [0, 1), scaled to the
        // total weight.
        double x = double(g.next() >> 11) / double(1ULL << 53) * cum.back();
        size_t lo = 0, hi = cum.size() - 1;
        // Binary search for the first running total not below x. With totals 12, 24, 36 and x = 13
        // it lands on index 1.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (cum[mid] < x) lo = mid + 1; else hi = mid;
        }
        return int(lo);
    };

    // The index into this list drives the loops below, and index 2 stands for the current season.
    // Another year needs the loop bounds, closed_by_year and the tests on y changed with it.
    const int years[] = {2024, 2025, 2026};
    const long long docs_per_season = 75LL * P;  // 75 documents a producer a season
    // The peak week (days 28..34) brings three times as much as an ordinary day.
    std::vector<double> day_weight(size_t(o.days));
    double wsum = 0;
    // At 90 days the weights add up to 83 + 7 x 3 = 104. A run of 28 days or fewer has no peak.
    for (int d = 0; d < o.days; ++d) wsum += day_weight[size_t(d)] = (d >= 28 && d < 35) ? 3.0 : 1.0;

    // From here the copiers stay open until the end: 19 of them and the admin connection, so the
    // server must allow 20 connections at once.
    copier hdr("otkupm", "auto_id, dokument, vrsta, godina, datum, nalog, rj, konto, konto_rob, komitent, u_pdv,"
                         " status, otkupljivac, radi_se_raspored, vrsta_ulaza");
    copier lin("otkupm1", "auto_id, dokument, vrsta, godina, roba, jm, t, stopa, bruto, ostalo_tara, kolicina,"
                          " fakt_cena_sa_pdv, fakturna, pdv, s_pdv, s_fakt, pdv_moze");
    copier amb("amb_promet", "auto_id, datum, komitent, sif_amb, zaduzenje, razduzenje, nalog, vrsta, otkupm1_auto_id");
    copier alo("otkupm1_palete", "auto_id, otkupm1_auto_id, nalog, vrsta, datum, komitent, roba, sif_pal, sif_amb,"
                                 " kol_amb, kolicina, dug");
    copier pal("paleta_sif", "sif_pal, naz_pal, roba, zatvorena, mix, tezina");

    // Last numbers given out, running on across the seasons. The rows carry them explicitly, and
    // the sequences are moved past them at the end.
    long long doc_id = 0, line_id = 0, amb_id = 0, alo_id = 0, pal_no = 0;
    // The pallet being filled per point and goods; closed ones wait for processing.
    struct open_pallet {
        // Empty while no pallet is being filled; the next allocation then starts one.
        std::string code;
        std::string roba;
        int rows = 0, limit = 0;
    };
    // Keyed by point index and article. The map's fixed order also fixes the order in which a
    // season's leftover pallets are written, which keeps the run repeatable.
    std::map<std::pair<int, std::string>, open_pallet> filling;
    std::vector<std::vector<std::string>> closed_by_year(3);
    auto close_pallet = [&](open_pallet& op, int y, bool closed) {
        // A pallet's row is written when its filling ends, after its allocations have gone out on
        // another connection.
        pal.f(op.code).f("").f(op.roba).f(closed ? 1 : 0).f(0).dec(2500, 2).row();
        if (closed) closed_by_year[size_t(y)].push_back(op.code);
    };

    for (int y = 0; y < 3; ++y) {
        const int first = days_from_civil(years[y], 6, 1);
        // Document numbers start again at 1 each season, so a number identifies a document only
        // together with its type and year.
        long long number = 0;
        double carry = 0;
        for (int d = 0; d < o.days; ++d) {
            double share = double(docs_per_season) * day_weight[size_t(d)] / wsum + carry;
            long long n = (long long)share;
            // The fraction is carried over so that rounding does not lose documents. For 2000
            // producers and 90 days an ordinary day's share is 150000 / 104 = 1442.3: three days
            // get 1442 and the fourth 1443.
            carry = share - double(n);
            const std::string day = iso(first + d);
            const bool recent = y == 2 && d >= o.days - 2;  // the last two days are not posted yet
            for (long long i = 0; i < n; ++i) {
                const int p = pick_producer(r);
                const int u = p % U;
                const std::string kom = code('P', 5, p + 1);
                const std::string dok = std::to_string(++number);
                const std::string nalog = dok + "/600";
                const bool in_vat = p % 50 == 0;
                // Fixed for each producer: two in three have their lines spread over pallets. The
                // header's radi_se_raspored carries the same answer, so it must agree with the
                // allocations written below.
                const bool distributes = p % 3 != 2;
                hdr.f(++doc_id).f(dok).f("600").f(years[y]).f(day).f(nalog).f(point[u]).f("4354").f("1320")
                    .f(kom).f(in_vat ? "1" : "0").f(recent ? 1 : 0).f(owner[u].empty() ? 0 : 1)
                    .f(distributes ? 1 : 0).f(1).row();
                const int lines = r.between(1, 3);
                for (int l = 0; l < lines; ++l) {
                    const char* roba = pick_goods(r);
                    const goods& g = goods_of(roba);
                    // crates brought back: plastic (0,6 kg) and wooden (1,2 kg)
                    const int gpl = r.between(4, 40), gdr = r.between(1, 12);
                    const long long tara_crates = gpl * 600LL + gdr * 1200LL;  // grams
                    // One net weight per crate is drawn for the whole line. With 10 plastic and 5
                    // wooden crates the tare is 6000 + 6000 = 12000 g; at 2000 g a crate the gross
                    // is 42000 g.
                    const long long bruto = tara_crates + (gpl + gdr) * (long long)r.between(1800, 3200);
                    const long long ostalo = r.below(4) == 0 ? 50LL * r.between(1, 20) : 0;  // centi-kg
                    // ostalo has 2 places of a kilogram, so times 10 makes it grams: 42000 - 100 x
                    // 10 - 12000 = 29000.
                    const long long neto = bruto - ostalo * 10 - tara_crates;  // grams
                    const long long rate = in_vat ? 1000 : 800;                // 10% / 8%, 2 places
                    // With 250.00 and 8% the next step gives 25000 x 10000 x 10000 / 10800 =
                    // 231481481, that is 231.481481. Multiplying before dividing keeps the six
                    // places.
                    const long long price = g.price;                          // with VAT, 2 places
                    // without VAT, 6 places: price / (1 + rate)
                    const long long fakturna = price * 10000LL * 10000LL / (10000 + rate);
                    // Grams are kilograms at 3 places, so the product has 9 and loses 6: 10 kg at
                    // 231.481481 is 2314.814, cut off, not rounded.
                    const long long s_fakt = neto * fakturna / 1000000LL;  // 3 places
                    const long long s_total = neto * price / 100LL;        // 3 places
                    // Taken as the difference, so net and VAT add up exactly to the total:
                    // 2500.000 - 2314.814 = 185.186.
                    const long long s_pdv = s_total - s_fakt;
                    lin.f(++line_id).f(dok).f("600").f(years[y]).f(roba).f("kg").f(in_vat ? "2" : "5")
                        .dec(rate, 2).dec(bruto, 3).dec(ostalo, 2).dec(neto, 3).dec(price, 2).dec(fakturna, 6)
                        .dec(price * 10 - fakturna / 1000, 3).dec(s_pdv, 3).dec(s_fakt, 3).f("1").row();
                    // Crates handed out differ a little from those brought back, so a partner's
                    // balance moves with each line: by -2 to 3 plastic and -1 to 1 wooden crates.
                    const int handed[2] = {gpl + r.between(-2, 3), gdr + r.between(-1, 1)};
                    const int back[2] = {gpl, gdr};
                    const char* kinds[2] = {"GPL", "GDR"};
                    for (int k = 0; k < 2; ++k)
                        amb.f(++amb_id).f(day).f(kom).f(kinds[k]).dec(std::max(0, handed[k]) * 100LL, 2)
                            .dec(back[k] * 100LL, 2).f(nalog).f("600").f(line_id).row();
                    // The line and its crate movements are already written; only the pallet
                    // allocations are skipped.
                    if (!distributes) continue;
                    // each crate kind of the line on the point's pallet of these goods
                    for (int k = 0; k < 2; ++k) {
                        // Looked up for each crate kind because the first may fill the pallet; the
                        // second then opens a new one, and the line is split over two.
                        auto& op = filling[{u, roba}];
                        if (op.code.empty()) {
                            op.code = point[u] + "-" + pad6(++pal_no);
                            op.roba = roba;
                            op.rows = 0;
                            op.limit = r.between(12, 20);
                        }
                        // The line's net weight shared by crate count, from grams to 2 places. For
                        // 10000 g and 10 + 5 crates the shares are 6.66 and 3.33; the divisions
                        // cut off, so the sum can fall slightly short.
                        const long long kol = neto * back[k] / (gpl + gdr) / 10;  // 2 places
                        alo.f(++alo_id).f(line_id).f(nalog).f("600").f(day).f(kom).f(roba).f(op.code).f(kinds[k])
                            .dec(back[k] * 100LL, 2).dec(kol, 2).f("t").row();
                        if (++op.rows >= op.limit) {
                            close_pallet(op, y, true);
                            // Emptying the entry, code included, makes the next allocation for
                            // this point and article start a pallet with a new number and limit.
                            op = open_pallet{};
                        }
                    }
                }
            }
        }
        // A season's last pallets are closed with it; the current season's stay open.
        for (auto& [key, op] : filling)
            if (!op.code.empty()) close_pallet(op, y, y < 2);
        // Without this the next season would go on filling pallets whose rows are already written,
        // and write them a second time.
        filling.clear();
    }

    // Processing: about five closed pallets of a season into goods on one mixed pallet.
    copier obr("otkup_obr_rob", "auto_id, dokument, vrsta, godina, datum, nalog, rj, rj_izl, status, vrsta_obrade");
    copier obp("otkup_obr_rob_palete", "auto_id, dokument, vrsta, godina, sif_pal");
    copier ob2("otkup_obr_rob2", "auto_id, dokument, vrsta, godina, sif_pal, konto, roba, kolicina, cena, vrednost,"
                                 " br_kutija");
    copier sob("obr_rob", "dokument, datum, nalog, vrsta, godina, status, rj, rj_izl");
    copier sob1("obr_rob1", "dokument, roba, konto, kolicina, cena, vrednost, vrsta, godina, zalihe, pros_cena");
    copier sob2("obr_rob2", "dokument, roba, konto, kolicina, cena, vrednost, vrsta, godina, zalihe, pros_cena");
    long long obr_id = 0, obp_id = 0, ob2_id = 0;
    // Scales with the company: 5000 a season for 2000 producers, 500 for 200.
    const long long proc_per_season = 5000LL * P / 2000 > 0 ? 5000LL * P / 2000 : 1;
    for (int y = 0; y < 3; ++y) {
        auto& pallets = closed_by_year[size_t(y)];
        const int first = days_from_civil(years[y], 6, 1);
        // Position in the season's closed pallets. It only moves forward, so a pallet is processed
        // at most once, and processing ends early when the list runs out.
        size_t next = 0;
        for (long long i = 0; i < proc_per_season && next < pallets.size(); ++i) {
            const std::string dok = std::to_string(i + 1);
            // Spreads the documents evenly over the season: number 2501 of 5000 in 90 days falls
            // on day 45, 16 July.
            const std::string day = iso(first + int(i * o.days / proc_per_season));
            const std::string nalog = dok + "/605";
            obr.f(++obr_id).f(dok).f("605").f(years[y]).f(day).f(nalog).f("MG01").f("PR01").f(0).f(1).row();
            sob.f(dok).f(day).f(nalog).f("605").f(years[y]).f(0).f("MG01").f("PR01").row();
            const int take = r.between(4, 6);
            for (int k = 0; k < take && next < pallets.size(); ++k) {
                obp.f(++obp_id).f(dok).f("605").f(years[y]).f(pallets[next++]).row();
                sob1.f(dok).f("100001").f("1320").dec(r.between(200000, 500000), 3).dec(230000, 3)
                    .dec(r.between(4000000, 11000000), 2).f("605").f(years[y]).dec(0, 3).dec(230000, 3).row();
            }
            // Shares the counter with the points' pallets, so the number part is unique over both
            // kinds.
            const std::string mix = "MG01-" + pad6(++pal_no);
            // earlier seasons' mixed pallets have shipped and are closed
            pal.f(mix).f("").f("200001").f(y < 2 ? 1 : 0).f(1).dec(2500, 2).row();
            const int obtained = r.between(1, 2);
            for (int k = 0; k < obtained; ++k) {
                // Quantity at 3 places. The same quantity and value go into both output tables:
                // 300.000 at 420.000 is 300000 x 420 / 10 = 12600000, or 126000.00.
                const long long kol = r.between(300000, 900000);
                ob2.f(++ob2_id).f(dok).f("605").f(years[y]).f(mix).f("1320").f("200001").dec(kol, 3).dec(420000, 3)
                    .dec(kol * 420 / 10, 2).dec(r.between(20, 90), 0).row();
                sob2.f(dok).f("200001").f("1320").dec(kol, 3).dec(420000, 3).dec(kol * 420 / 10, 2).f("605")
                    .f(years[y]).dec(0, 3).dec(420000, 3).row();
            }
        }
    }

    // The trade book (22 rows a point and day), the partner ledger, advances and credit notes.
    copier kepu("kepu", "datum, rj, nalog, opis, duguje, potrazuje, duguje_bezpdv, potrazuje_bezpdv, uplata");
    copier komit("komit", "komitent, konto, datum, nalog, dug, vrednost");
    copier fak("fak_rob", "dokument, vrsta, godina, komitent, datum, status");
    copier fak1("fak_rob1", "dokument, vrsta, godina, roba, kolicina, cena, vrednost, pdv");
    copier knp("kn_pis", "dokument, vrsta, godina, komitent, datum, odo_zad");
    copier knu("kn_pisusl", "dokument, vrsta, godina, vrednost, pdv");
    copier vpk("vp_kal", "dokument, vrsta, godina, datum, nalog, vrsta_ulaza, konto, komitent, rn, dat_rn");
    copier vpk1("vp_kal1", "dokument, vrsta, godina, s_nab, s_pdv, pdv_moze, stopa, t");
    for (int y = 0; y < 3; ++y) {
        const int first = days_from_civil(years[y], 6, 1);
        for (int u = 0; u < U; ++u)
            for (int d = 0; d < o.days; ++d)
                for (int k = 0; k < 22; ++k) {
                    const long long v = r.between(1000, 900000);
                    const bool in = k % 3 != 0;
                    // Numbers run through the season for each point: the first entry of the second
                    // day is 23/KEP. The factor 22 must equal the loop's row count, or numbers
                    // would repeat or leave gaps.
                    kepu.f(iso(first + d)).f(point[u]).f(std::to_string(d * 22 + k + 1) + "/KEP")
                        .f(in ? "Otkup po otkupnom listu" : "Isplata proizvođaču");
                    // The net amount assumes 10% VAT: 110.00 gives 100.00. Of a day's 22 entries
                    // 14 are purchases and 8 payments, and only payments fill uplata.
                    if (in) kepu.dec(v, 2).dec(0, 2).dec(v * 100 / 110, 2).dec(0, 2).dec(0, 2);
                    else kepu.dec(0, 2).dec(v, 2).dec(0, 2).dec(v * 100 / 110, 2).dec(v, 2);
                    kepu.row();
                }
        long long fak_no = 0, kn_no = 0, vp_no = 0;
        for (int p = 0; p < P; ++p) {
            // Unlike the purchases, these rows do not follow the producers' weights: each has ten
            // ledger entries a season, nine days apart at 90 days, with the first and sixth marked
            // in dug.
            const std::string kom = code('P', 5, p + 1);
            for (int k = 0; k < 10; ++k)
                komit.f(kom).f("4354").f(iso(first + k * o.days / 10)).f("PL-" + std::to_string(k + 1))
                    .f(k % 5 == 0 ? "t" : "f").dec(r.between(100000, 5000000), 2).row();
            for (int k = 0; k < 2; ++k) {
                const std::string dok = std::to_string(++fak_no);
                fak.f(dok).f("300").f(years[y]).f(kom).f(iso(first + k * 30)).f(0).row();
                // At 95.000 a quantity of 10.000 gives a value of 950.00, and dividing by 50
                // instead of 10 gives VAT of one fifth, 190.00.
                const long long kol = r.between(10000, 200000);
                fak1.f(dok).f("300").f(years[y]).f("900001").dec(kol, 3).dec(95000, 3).dec(kol * 95 / 10, 2)
                    .dec(kol * 95 / 50, 2).row();
            }
            const std::string kn = std::to_string(++kn_no);
            knp.f(kn).f("400").f(years[y]).f(kom).f(iso(first + o.days - 1)).f(3).row();
            knu.f(kn).f("400").f(years[y]).dec(r.between(10000, 500000), 2).dec(r.between(1000, 50000), 2).row();
            // One producer in ten also gets a vp_kal document, dated by its index modulo the
            // season's length so that the dates spread out.
            if (p % 10 == 0) {
                const std::string vp = std::to_string(++vp_no);
                vpk.f(vp).f("100").f(years[y]).f(iso(first + p % o.days)).f(vp + "/100").f(1).f("4350").f(kom)
                    .f("R-" + vp).f(iso(first + p % o.days)).row();
                vpk1.f(vp).f("100").f(years[y]).dec(r.between(100000, 9000000), 3).dec(r.between(10000, 900000), 3)
                    .f("t").dec(1000, 2).f("2").row();
            }
        }
    }

    // Table name and row count, kept for the report printed at the end.
    struct counted {
        const char* name;
        long long rows;
    };
    // The braces evaluate in order, so tables commit one after another. If one fails, those before
    // it stay loaded and those after it are rolled back.
    std::vector<counted> done = {{"otkupm", hdr.finish()},          {"otkupm1", lin.finish()},
                                 {"amb_promet", amb.finish()},      {"otkupm1_palete", alo.finish()},
                                 {"paleta_sif", pal.finish()},      {"otkup_obr_rob", obr.finish()},
                                 {"otkup_obr_rob_palete", obp.finish()}, {"otkup_obr_rob2", ob2.finish()},
                                 {"obr_rob", sob.finish()},         {"obr_rob1", sob1.finish()},
                                 {"obr_rob2", sob2.finish()},       {"kepu", kepu.finish()},
                                 {"komit", komit.finish()},         {"fak_rob", fak.finish()},
                                 {"fak_rob1", fak1.finish()},       {"kn_pis", knp.finish()},
                                 {"kn_pisusl", knu.finish()},       {"vp_kal", vpk.finish()},
                                 {"vp_kal1", vpk1.finish()}};

    // Sequences after the rows, as if the numbers had been drawn by the program.
    exec(admin, "SELECT setval('otkupm_auto_id_seq', " + std::to_string(doc_id + 1) + ", false),"
                " setval('otkupm1_auto_id_seq', " + std::to_string(line_id + 1) + ", false),"
                " setval('amb_promet_auto_id_seq', " + std::to_string(amb_id + 1) + ", false),"
                " setval('otkupm1_palete_auto_id_seq', " + std::to_string(alo_id + 1) + ", false),"
                " setval('otkup_obr_rob_auto_id_seq', " + std::to_string(obr_id + 1) + ", false),"
                " setval('otkup_obr_rob_palete_auto_id_seq', " + std::to_string(obp_id + 1) + ", false),"
                " setval('otkup_obr_rob2_auto_id_seq', " + std::to_string(ob2_id + 1) + ", false),"
                " setval('paleta_sif_broj_seq', " + std::to_string(pal_no + 1) + ", false)");
    {
        // Runs after the copiers have committed, so the admin connection sees their rows. It
        // stands in for the rules switched off during the load: no negative crate count, no
        // allocation without its pallet.
        PGresult* q = PQexec(admin,
                             "SELECT count(*) FROM otkupm1_palete a WHERE a.kol_amb < 0 OR NOT EXISTS"
                             " (SELECT 1 FROM paleta_sif p WHERE p.sif_pal = a.sif_pal)");
        if (PQresultStatus(q) != PGRES_TUPLES_OK) fail(admin, "allocation check");
        // libpq returns the count as text here. On a mismatch the run ends with 1 and the loaded
        // rows stay, but the pallet sums are not rebuilt.
        if (std::strcmp(PQgetvalue(q, 0, 0), "0") != 0) {
            std::fprintf(stderr, "season_gen: %s allocations without their pallet\n", PQgetvalue(q, 0, 0));
            return 1;
        }
        PQclear(q);
    }
    // the pallet sums the allocations' triggers keep, which did not fire during the load
    exec(admin, "SELECT public.otvorene_palete_zbir_obnovi()");
    // Gives the planner statistics for the new rows before anything is measured. VACUUM cannot run
    // inside a transaction block, so it must stay a statement of its own.
    exec(admin, "VACUUM ANALYZE");
    PQfinish(admin);

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const counted& c : done) std::printf("%-22s %10lld\n", c.name, c.rows);
    std::printf("season_gen: %d producers at %d points, %d days x 3 seasons, seed %llu: %.1f s\n", P, U, o.days,
                (unsigned long long)o.seed, secs);
    return 0;
}
