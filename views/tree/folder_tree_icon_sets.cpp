// Custom folder icon sets kept in one file each: "gcicon<N>.bmg" in the template folder holds
// eight bitmap files back to back, classes 0 to 3 closed, then open. Each piece is read from its
// own bytes only, and its header must fit inside them: a piece that claims more pixels than it
// holds is not loaded, and the set is not used.

#include "views/tree/folder_tree.h"

#include "foundation/data_folder.h"
#include "resources/tree_images_widgets.h"

#include <QFile>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPiecesPerSet = 8;
constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kMaxPieceSide = 256;

QString IconSetFilePath(int set)
{
    return DataFolders.templateFolder + u"gcicon%1.bmg"_s.arg(set + 1);
}

quint32 U32At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The bitmap file header and its uncompressed pixels lie inside the piece.
bool PieceHeaderFits(const QByteArray& piece)
{
    if (piece.size() < kFileHeaderBytes + kInfoHeaderBytes || !piece.startsWith("BM"))
        return false;
    const qint64 pixelsAt = U32At(piece, 10);
    const qint32 width = qint32(U32At(piece, 18));
    const qint32 height = qint32(U32At(piece, 22));
    const int bits = qFromLittleEndian<quint16>(piece.constData() + 28);
    if (U32At(piece, 14) != quint32(kInfoHeaderBytes) || U32At(piece, 30) != 0)
        return false;
    if (width < 1 || width > kMaxPieceSide || height == 0 || height < -kMaxPieceSide || height > kMaxPieceSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    const qint64 colours = bits <= 8 ? (U32At(piece, 46) != 0 ? qint64(U32At(piece, 46)) : (qint64(1) << bits)) : 0;
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    return colours <= 256 && pixelsAt >= kFileHeaderBytes + kInfoHeaderBytes + 4 * colours
           && pixelsAt + stride * std::abs(height) <= piece.size();
}

// White is the pictures' transparent colour.
QImage WithWhiteTransparent(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
        }
    }
    return image;
}

}  // namespace

std::vector<QImage> SplitIconSetFile(const QByteArray& bytes)
{
    if (bytes.size() != CFolderTree::kIconSetSmallBytes && bytes.size() != CFolderTree::kIconSetLargeBytes)
        return {};
    const qsizetype piece = bytes.size() / kPiecesPerSet;
    std::vector<QImage> images;
    for (int n = 0; n < kPiecesPerSet; ++n) {
        const QByteArray own = bytes.mid(n * piece, piece);
        QImage image;
        if (!PieceHeaderFits(own) || !image.loadFromData(own, "BMP"))
            return {};
        images.push_back(WithWhiteTransparent(image));
    }
    return images;
}

bool CFolderTree::IconSetFileExists(int set)
{
    return QFile::exists(IconSetFilePath(set));
}

namespace {

std::vector<QImage> ReadIconSet(int set)
{
    QFile file(IconSetFilePath(set));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitIconSetFile(file.read(CFolderTree::kIconSetMaxRead));
}

}  // namespace

bool CFolderTree::LoadIconSetFile(int set)
{
    const std::vector<QImage> images = ReadIconSet(set);
    if (images.size() != size_t(kPiecesPerSet))
        return false;
    for (const QImage& image : images)
        AddImage(image.scaled(kTreeImagePixels, kTreeImagePixels));
    return true;
}

bool CFolderTree::LoadIconSetFileTwoImages(int set)
{
    const std::vector<QImage> images = ReadIconSet(set);
    if (images.size() != size_t(kPiecesPerSet))
        return false;
    for (int i = 0; i < kPiecesPerSet; ++i)
        AddImage(images[size_t(i < 4 ? 0 : 4)].scaled(kTreeImagePixels, kTreeImagePixels));
    return true;
}
