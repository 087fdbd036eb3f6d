// Draws the application's artwork: the splash image, the logo and the icon. Run at build time;
// the images land in the asset folder beside the application module.

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Paints three transparent images with QPainter and saves them as PNG, sharing one badge routine
// that scales with the box it is given. The fonts are loaded from the second argument before any
// text is drawn, and the images are written under the first. Wrong usage ends with 2 and a failed
// save with 1, which stops before the remaining images.
const QColor primary(0xFF, 0x2D, 0x46);
const QColor secondary(0x25, 0xF4, 0xEE);
const QColor text(0xF6, 0xF6, 0xFA);
const QColor muted(0xA0, 0xA0, 0xB0);

// The badge: a rounded square in the accent gradient with five equaliser bars.
void drawBadge(QPainter &p, const QRectF &box)
{
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, primary);
    fill.setColorAt(1, secondary);
    QPainterPath square;
    square.addRoundedRect(box, box.width() * 0.32, box.width() * 0.32);
    p.fillPath(square, fill);

    // Each bar's height as a share of the box, left to right, centred vertically.
    const double heights[] = {0.30, 0.56, 0.78, 0.48, 0.26};
    const double barWidth = box.width() * 0.085;
    const double gap = box.width() * 0.055;
    // Five bars have four gaps between them. For a 480 box a bar is 40.8 and a gap 26.4, so the
    // group is 309.6 wide and starts 154.8 left of the centre.
    const double total = 5 * barWidth + 4 * gap;
    double x = box.center().x() - total / 2;
    for (double h : heights) {
        const double height = box.height() * h;
        QRectF bar(x, box.center().y() - height / 2, barWidth, height);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(bar, barWidth / 2, barWidth / 2);
        x += barWidth + gap;
    }
}

QFont face(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Space Grotesk"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the parts left unpainted would
    // show garbage.
    image.fill(Qt::transparent);
    return image;
}

// The point is the left end of the text's baseline, not its top corner, so the letters rise above
// it.
void drawWordmark(QPainter &p, const QPointF &baseline, int size)
{
    p.setFont(face(size, QFont::Bold));
    p.setPen(text);
    p.drawText(baseline, QStringLiteral("Sonivra"));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        qWarning("usage: make_artwork <asset folder> <font folder>");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir fonts(QString::fromLocal8Bit(argv[2]));
    // Registers the font files with this process, so the family asked for in face() is found
    // without being installed. If it is missing, Qt substitutes another font.
    for (const QString &name : fonts.entryList({QStringLiteral("*.ttf")}))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
    // Creates the output folder too when needed; saving an image doesn't create folders.
    out.mkpath(QStringLiteral("icon"));

    { // icon: the badge alone
        QImage image = canvas(512, 512);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        drawBadge(p, QRectF(16, 16, 480, 480));
        // Ends painting before the image is read for saving.
        p.end();
        if (!image.save(out.filePath(QStringLiteral("icon/icon.png"))))
            return 1;
    }
    { // logo: badge and name, drawn at twice the size it is shown
        QImage image = canvas(330, 76);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawBadge(p, QRectF(2, 2, 72, 72));
        drawWordmark(p, QPointF(90, 56), 50);
        p.end();
        if (!image.save(out.filePath(QStringLiteral("logo.png"))))
            return 1;
    }
    { // splash: a glowing badge over the name and what the application does
        QImage image = canvas(1000, 760);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Centred on the badge, whose box runs from 380 to 620 across and 130 to 370 down. With a
        // radius of 260 the glow reaches 140 pixels past each side and is fully transparent beyond
        // that.
        QRadialGradient glow(QPointF(500, 250), 260);
        glow.setColorAt(0, QColor(0xFF, 0x2D, 0x46, 90));
        glow.setColorAt(1, Qt::transparent);
        p.fillRect(image.rect(), glow);
        drawBadge(p, QRectF(380, 130, 240, 240));
        p.setFont(face(104, QFont::Bold));
        p.setPen(text);
        p.drawText(QRectF(0, 410, 1000, 140), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Sonivra"));
        p.setFont(face(30, QFont::Medium));
        p.setPen(muted);
        p.drawText(QRectF(0, 560, 1000, 60), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("Creator de versuri • YouTube • TikTok"));
        p.end();
        if (!image.save(out.filePath(QStringLiteral("splash.png"))))
            return 1;
    }
    return 0;
}
