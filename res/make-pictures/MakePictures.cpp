// Draws the panel's own pictures: the three mode-button pictures, the start-page logo and the
// application icon. Everything is drawn from shapes (no fonts), so the same Qt gives the same
// files on every machine.
//   korva-make-pictures OUTDIR   writes OUTDIR/bitmaps/{158,159,160,163,163-field}.png,
//   OUTDIR/icons/128.png

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// A shaded round button on a surround of exactly `transparent`, which the picture button turns
// into the button face. Edge pixels are blended towards a light grey rather than the surround,
// so no bright fringe is left around the ball on a grey dialog.
QImage RoundButton(const QColor& base, const QColor& transparent) {
    const int w = 113, h = 114;
    QImage ball(w, h, QImage::Format_ARGB32_Premultiplied);
    ball.fill(Qt::transparent);
    {
        QPainter p(&ball);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(w / 2.0, h / 2.0);
        const qreal radius = 52.0;
        // Dark rim, then the lit dome a little inside it.
        QRadialGradient rim(centre, radius);
        rim.setColorAt(0.0, base.darker(130));
        rim.setColorAt(1.0, base.darker(260));
        p.setPen(Qt::NoPen);
        p.setBrush(rim);
        p.drawEllipse(centre, radius, radius);

        QRadialGradient dome(centre + QPointF(-14, -16), radius * 1.05, centre + QPointF(-16, -18));
        dome.setColorAt(0.0, base.lighter(170));
        dome.setColorAt(0.45, base);
        dome.setColorAt(1.0, base.darker(200));
        p.setBrush(dome);
        p.drawEllipse(centre, radius - 5, radius - 5);

        // Soft highlight.
        QRadialGradient shine(centre + QPointF(-15, -20), 22);
        shine.setColorAt(0.0, QColor(255, 255, 255, 150));
        shine.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(shine);
        p.drawEllipse(centre + QPointF(-15, -20), 22, 16);
    }

    const QColor edge(239, 239, 239);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QColor c = QColor::fromRgba(ball.pixel(x, y));  // unpremultiplied
            const int a = c.alpha();
            QRgb rgb;
            if (a < 40) {
                rgb = transparent.rgb();
            } else {
                auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a)) / 255; };
                rgb = qRgb(mix(c.red(), edge.red()), mix(c.green(), edge.green()),
                           mix(c.blue(), edge.blue()));
                // The ball itself must never carry the surround's colour.
                if (rgb == transparent.rgb())
                    rgb = qRgb(qRed(rgb) - 3, qGreen(rgb) - 3, qBlue(rgb) - 3);
            }
            out.setPixel(x, y, rgb);
        }
    }
    return out;
}

// The letters K, O, R, V and A as strokes in a box `w` × `h` at `origin`.
void DrawWordmark(QPainter& p, QPointF origin, qreal w, qreal h, qreal gap) {
    auto at = [&](int letter, qreal x, qreal y) {
        return QPointF(origin.x() + letter * (w + gap) + x * w, origin.y() + y * h);
    };
    QPainterPath path;
    // K
    path.moveTo(at(0, 0, 0));
    path.lineTo(at(0, 0, 1));
    path.moveTo(at(0, 0.9, 0));
    path.lineTo(at(0, 0.05, 0.55));
    path.moveTo(at(0, 0.3, 0.4));
    path.lineTo(at(0, 0.95, 1));
    // O
    path.addEllipse(QRectF(at(1, 0, 0), at(1, 1, 1)));
    // R
    path.moveTo(at(2, 0, 1));
    path.lineTo(at(2, 0, 0));
    path.lineTo(at(2, 0.55, 0));
    path.cubicTo(at(2, 1.0, 0), at(2, 1.0, 0.55), at(2, 0.55, 0.55));
    path.lineTo(at(2, 0, 0.55));
    path.moveTo(at(2, 0.45, 0.55));
    path.lineTo(at(2, 0.95, 1));
    // V
    path.moveTo(at(3, 0, 0));
    path.lineTo(at(3, 0.5, 1));
    path.lineTo(at(3, 1, 0));
    // A
    path.moveTo(at(4, 0, 1));
    path.lineTo(at(4, 0.5, 0));
    path.lineTo(at(4, 1, 1));
    path.moveTo(at(4, 0.22, 0.65));
    path.lineTo(at(4, 0.78, 0.65));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 160, 255, 90), w * 0.32, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(235, 245, 255), w * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// A laser head seen from the front, its beam fanning out upwards. `s` scales the whole scene,
// which is laid out for 344 × 311 pixels.
void DrawScene(QPainter& p, qreal s, bool withWordmark) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);

    QLinearGradient sky(0, 0, 0, 311);
    sky.setColorAt(0.0, QColor(8, 10, 28));
    sky.setColorAt(1.0, QColor(24, 32, 64));
    p.fillRect(QRectF(0, 0, 344, 311), sky);

    // With the wordmark everything sits in the middle 240 rows, which is all of the logo that a
    // page of the usual size shows.
    const QPointF aperture(172, withWordmark ? 160 : 200);
    const QColor beams[] = {QColor(40, 255, 90), QColor(0, 220, 255), QColor(170, 80, 255)};
    const int kBeams = 9;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kBeams; ++i) {
            const qreal x = 12 + i * (320.0 / (kBeams - 1));
            QColor c = beams[i % 3];
            c.setAlpha(pass == 0 ? 60 : 230);
            p.setPen(QPen(c, pass == 0 ? 9 : 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(aperture, QPointF(x, 6));
        }
    }
    // Where the fan meets the top edge: a faint projected arc.
    p.setPen(QPen(QColor(120, 255, 200, 120), 3));
    p.drawLine(QPointF(12, 6), QPointF(332, 6));

    // Head body.
    const QRectF body(104, aperture.y(), 136, withWordmark ? 58 : 100);
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0.0, QColor(200, 206, 216));
    metal.setColorAt(0.5, QColor(120, 128, 142));
    metal.setColorAt(1.0, QColor(70, 76, 90));
    p.setPen(QPen(QColor(30, 34, 44), 2));
    p.setBrush(metal);
    p.drawRoundedRect(body, 10, 10);
    // Vents.
    p.setPen(QPen(QColor(40, 44, 56), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const qreal x = body.left() + 22 + i * 11;
        p.drawLine(QPointF(x, body.top() + 22), QPointF(x, body.top() + 46));
    }
    // Status lamp and lens.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 230, 80));
    p.drawEllipse(QPointF(body.right() - 22, body.top() + 34), 6, 6);
    QRadialGradient lens(aperture, 14);
    lens.setColorAt(0.0, QColor(255, 255, 255));
    lens.setColorAt(0.35, QColor(120, 255, 200));
    lens.setColorAt(1.0, QColor(20, 40, 60));
    p.setPen(QPen(QColor(30, 34, 44), 2));
    p.setBrush(lens);
    p.drawEllipse(aperture, 13, 13);

    if (withWordmark) DrawWordmark(p, QPointF(78, 234), 28, 30, 12);
}

// What the beam-stop and projection editors show in their window: a projected laser figure (a
// rose curve inside a Lissajous ring) on a dark field with a faint grid, drawn about the centre
// so that it scales and mirrors with a centred window.
QImage ProjectionField() {
    const int w = 344, h = 311;
    QImage field(w, h, QImage::Format_RGB32);
    QPainter p(&field);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sky(QPointF(w / 2.0, h / 2.0), w * 0.7);
    sky.setColorAt(0.0, QColor(18, 24, 52));
    sky.setColorAt(1.0, QColor(4, 6, 16));
    p.fillRect(QRectF(0, 0, w, h), sky);

    p.setPen(QPen(QColor(60, 90, 140, 70), 1));
    for (int i = 1; i < 8; ++i) {
        p.drawLine(QPointF(i * w / 8.0, 0), QPointF(i * w / 8.0, h));
        p.drawLine(QPointF(0, i * h / 8.0), QPointF(w, i * h / 8.0));
    }

    const QPointF centre(w / 2.0, h / 2.0);
    const qreal rx = w * 0.42, ry = h * 0.42;
    auto curve = [&](auto point) {
        QPainterPath path;
        const int steps = 720;
        for (int i = 0; i <= steps; ++i) {
            const QPointF q = point(6.283185307179586 * i / steps);
            if (i == 0)
                path.moveTo(q);
            else
                path.lineTo(q);
        }
        return path;
    };
    // Lissajous 3:2 ring and a five-petal rose: green and cyan beams with a soft glow. A red
    // dot marks the upper left, so a mirrored picture is plain to see.
    const QPainterPath ring = curve([&](qreal t) {
        return centre + QPointF(rx * std::sin(3 * t + 0.5), ry * std::sin(2 * t));
    });
    const QPainterPath rose = curve([&](qreal t) {
        const qreal r = 0.62 * std::cos(5 * t);
        return centre + QPointF(rx * r * std::cos(t), ry * r * std::sin(t));
    });
    const struct {
        const QPainterPath* path;
        QColor colour;
    } beams[] = {{&ring, QColor(40, 255, 110)}, {&rose, QColor(0, 210, 255)}};
    for (const auto& beam : beams) {
        QColor glow = beam.colour;
        glow.setAlpha(55);
        p.setPen(QPen(glow, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(*beam.path);
        p.setPen(QPen(beam.colour.lighter(130), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(*beam.path);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 60, 60));
    p.drawEllipse(QPointF(w * 0.12, h * 0.12), 7, 7);
    return field;
}

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("bitmaps")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "cannot create folders under %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    ok &= Save(RoundButton(QColor(150, 150, 156), QColor(254, 254, 254)),
               out.filePath(QStringLiteral("bitmaps/159.png")));
    ok &= Save(RoundButton(QColor(140, 60, 210), QColor(255, 255, 255)),
               out.filePath(QStringLiteral("bitmaps/158.png")));
    ok &= Save(RoundButton(QColor(30, 175, 45), QColor(254, 254, 254)),
               out.filePath(QStringLiteral("bitmaps/160.png")));

    QImage logo(344, 311, QImage::Format_RGB32);
    {
        QPainter p(&logo);
        DrawScene(p, 1.0, true);
    }
    ok &= Save(logo, out.filePath(QStringLiteral("bitmaps/163.png")));
    ok &= Save(ProjectionField(), out.filePath(QStringLiteral("bitmaps/163-field.png")));

    QImage icon(64, 64, QImage::Format_RGB32);
    {
        QPainter p(&icon);
        // The scene without its lettering, squeezed into a square.
        p.scale(64.0 / 344.0, 64.0 / 311.0);
        DrawScene(p, 1.0, false);
    }
    ok &= Save(icon, out.filePath(QStringLiteral("icons/128.png")));
    return ok ? 0 : 1;
}
