#pragma once
// Every field of every primitive of laid-out pages, one line each, and optionally a hash of each
// page painted at 96 dpi: two layouts print alike when their dumps are equal.
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/report/paint.h"
#include "host/report/page_model.h"

namespace otkup::testing {

inline std::string page_image_hash(const host::report::page& pg) {
    namespace rep = host::report;
    const double k = 96.0 / 72.0;
    QImage img(int(pg.width * rep::unit::pt_across * k) + 1, int(pg.height * rep::unit::pt_down * k) + 1,
               QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        rep::paint_page(p, pg, 96, 96);
    }
    QByteArray bytes(reinterpret_cast<const char*>(img.constBits()), qsizetype(img.sizeInBytes()));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
}

// `images`: pages whose picture is hashed too (the first and last ones of a long print).
inline void dump_pages(FILE* f, const std::vector<host::report::page>& pages, int images = 0) {
    namespace rep = host::report;
    for (size_t i = 0; i < pages.size(); ++i) {
        const rep::page& pg = pages[i];
        std::fprintf(f, "page %d %dx%d rows %ld-%ld items %zu\n", pg.number, pg.width, pg.height, pg.first_row,
                     pg.last_row, pg.items.size());
        if (images > 0 && (int(i) < images || i + size_t(images) >= pages.size()))
            std::fprintf(f, "  image %s\n", page_image_hash(pg).c_str());
        for (const rep::primitive& p : pg.items) {
            std::string lines;
            for (const std::string& l : p.lines) lines += l + "\x1f";
            std::fprintf(f, "  %d %d,%d %dx%d %d,%d [%s] [%s] lh%d %s %d %d%d%d a%d c%d.%d.%d f%s b%d pw%d r%d n=%s band%d row%ld\n",
                         int(p.kind), p.x, p.y, p.width, p.height, p.x2, p.y2, p.text.c_str(), lines.c_str(),
                         p.line_height, p.font.face.c_str(), p.font.points, p.font.bold, p.font.italic,
                         p.font.underline, int(p.alignment), p.color.r, p.color.g, p.color.b,
                         p.fill ? (std::to_string(p.fill->r) + "." + std::to_string(p.fill->g) + "." +
                                   std::to_string(p.fill->b)).c_str()
                                : "-",
                         int(p.border), p.pen_width, p.corner, p.name.c_str(), int(p.band), p.row);
        }
    }
}

// The dump as one text, to compare two layouts in a test.
inline std::string dump_text(const std::vector<host::report::page>& pages, int images = 0) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) return {};
    dump_pages(f, pages, images);
    std::fclose(f);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

}  // namespace otkup::testing
