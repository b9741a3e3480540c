#include "host/report/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>

#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace otkup::host::report {

namespace {
// Texts are measured as if printed at this resolution; 720 dpi makes a unit of width about
// six device pixels, so rounding inside the font engine does not show.
constexpr double measure_dpi = 720;

bool same_face(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const QPaintDevice& measure_device() {
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        int dpm = int(std::lround(measure_dpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

using font_key = std::tuple<std::string, int, bool, bool>;

const QFontMetricsF& metrics(const font_def& f) {
    static std::map<font_key, std::unique_ptr<QFontMetricsF>> cache;
    font_key k{f.face, f.points, f.bold, f.italic};
    auto it = cache.find(k);
    if (it == cache.end()) {
        font_def plain = f;
        plain.underline = false;
        auto m = std::make_unique<QFontMetricsF>(qfont(plain), &measure_device());
        it = cache.emplace(std::move(k), std::move(m)).first;
    }
    return *it->second;
}

// Device pixels of the measuring device to units.
double px_to_across(double px) { return px * 72.0 / measure_dpi / unit::pt_across; }
double px_to_down(double px) { return px * 72.0 / measure_dpi / unit::pt_down; }
}  // namespace

namespace {
// Debian's Wine fonts carry a Tahoma made to its metrics; fontconfig does not list their folder.
void load_metric_fonts() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* f : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(f)) QFontDatabase::addApplicationFont(f);
}
}  // namespace

QString resolved_family(std::string_view face) {
    load_metric_fonts();
    struct sub { std::string_view face; const char* first; const char* second; };
    static constexpr sub subs[] = {
        {"Arial", "Liberation Sans", "DejaVu Sans"},
        {"Helvetica", "Liberation Sans", "DejaVu Sans"},
        {"MS Sans Serif", "Liberation Sans", "DejaVu Sans"},
        {"Tahoma", "Tahoma", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif", "DejaVu Serif"},
        {"Courier New", "Liberation Mono", "DejaVu Sans Mono"},
        {"Courier", "Liberation Mono", "DejaVu Sans Mono"},
    };
    static std::map<std::string, QString, std::less<>> resolved;  // asking the font list is slow
    if (auto it = resolved.find(face); it != resolved.end()) return it->second;
    QString answer = face.empty() ? resolved_family("Arial") : QString::fromUtf8(face.data(), qsizetype(face.size()));
    for (const sub& s : subs) {
        if (!same_face(face, s.face)) continue;
        const QStringList installed = QFontDatabase::families();
        if (installed.contains(s.first)) answer = s.first;
        else if (installed.contains(s.second)) answer = s.second;
        break;
    }
    resolved.emplace(std::string(face), answer);
    return answer;
}

QFont qfont(const font_def& f, double scale) {
    QFont q(resolved_family(f.face));
    q.setPointSizeF((f.points > 0 ? f.points : 10) * scale);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);  // widths add up word by word, as wrapping measures them
    return q;
}

double text_width(const font_def& f, std::string_view text) {
    if (text.empty()) return 0;
    return px_to_across(metrics(f).horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size()))));
}

int line_height(const font_def& f) { return int(std::ceil(px_to_down(metrics(f).lineSpacing()))); }

namespace {
std::vector<std::string> wrap_uncached(const font_def& f, std::string_view text, int width) {
    std::vector<std::string> out;
    const QFontMetricsF& m = metrics(f);
    const double limit = width * unit::pt_across * measure_dpi / 72.0;  // in measuring pixels
    QString all = QString::fromUtf8(text.data(), qsizetype(text.size()));
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList paragraphs = all.split(QChar('\n'));
    for (const QString& para : paragraphs) {
        // Blanks end every piece, so no prefix is wider than the whole: a paragraph that fits
        // is its own line.
        if (para.isEmpty() || width <= 0 || m.horizontalAdvance(para) <= limit) {
            out.push_back(para.toStdString());
            continue;
        }
        QString line;
        qsizetype i = 0;
        const qsizetype n = para.size();
        while (i < n) {
            // The next word with the blanks in front of it.
            qsizetype j = i;
            while (j < n && para[j] == ' ') ++j;
            while (j < n && para[j] != ' ') ++j;
            QString piece = para.mid(i, j - i);
            QString candidate = line + piece;
            const double cw = m.horizontalAdvance(candidate);
            if (line.isEmpty() || cw <= limit) {
                line = candidate;
                i = j;
                if (cw <= limit) continue;
                // A single word wider than the line: break it where it stops fitting.
                QString word = line;
                line.clear();
                qsizetype k = 0;
                while (k < word.size()) {
                    qsizetype len = 1;
                    while (k + len < word.size() && m.horizontalAdvance(word.mid(k, len + 1)) <= limit) ++len;
                    QString part = word.mid(k, len);
                    k += len;
                    if (k < word.size()) out.push_back(part.toStdString());
                    else line = part;
                }
                continue;
            }
            // The word does not fit: the line ends before its blanks.
            out.push_back(line.toStdString());
            qsizetype w = i;
            while (w < n && para[w] == ' ') ++w;
            line.clear();
            i = w;
        }
        out.push_back(line.toStdString());
    }
    return out;
}
}  // namespace

std::vector<std::string> wrap_text(const font_def& f, std::string_view text, int width) {
    // Reports wrap the same texts row after row (descriptions, names); shaping is the costly part.
    // (long texts seldom repeat and would make the memory grow)
    if (text.size() > 256) return wrap_uncached(f, text, width);
    using wrap_key = std::tuple<std::string, int, bool, bool, int, std::string>;
    static std::map<wrap_key, std::vector<std::string>, std::less<>> cache;
    wrap_key k{f.face, f.points, f.bold, f.italic, width, std::string(text)};
    if (auto it = cache.find(k); it != cache.end()) return it->second;
    std::vector<std::string> out = wrap_uncached(f, text, width);
    if (cache.size() >= 4096) cache.clear();
    cache.emplace(std::move(k), out);
    return out;
}

}  // namespace otkup::host::report
