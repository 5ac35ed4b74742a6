// ncshape-picture: paints what NcShapeLib makes of a part program into a PNG, for review by eye.
//   ncshape-picture PROG OUT.png [WIDTH]
// The program is analysed in the installation of NST_INSTALL; OUT.png is a host path. Exit 0 with
// the picture written, 1 when the analysis or the writing failed, 2 for a wrong command line.
#include "ncshape/ncshapelib.h"
#include "ncshape/tools/blockpicture.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/qtbridge.h"

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: ncshape-picture PROG OUT.png [WIDTH]\n"
    "  Interprets the part program PROG (Windows path text) in the installation\n"
    "  named by NST_INSTALL and paints its shapes into the PNG file OUT.png\n"
    "  (a host path), WIDTH pixels wide (default 1200); selected shapes in red.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const int width = argc == 4 ? std::atoi(argv[3]) : 1200;
    if ((argc != 3 && argc != 4) || width < 16 || width > 20000) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!notice::requireInstallation())
        return -1;
    NcShapeLib lib;
    if (!lib.AnalyzeGCode(argv[1]))
        return 1;
    double xmin = 0, ymin = 0, xmax = 1, ymax = 1;
    NcBlocksBox(lib, xmin, ymin, xmax, ymax);
    const double aspect = xmax > xmin ? (ymax - ymin) / (xmax - xmin) : 1.0;
    const int height = std::max(16, std::min(20000, static_cast<int>(width * aspect) + 1));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ui::QtPainter dc(painter);
        draw::Mapping map;
        map.fit(xmin, ymin, xmax, ymax, 0, 0, width, height, 10);
        NcPaintBlocks(lib, dc, map);
    }
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "ncshape-picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
