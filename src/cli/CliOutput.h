#pragma once
// The files the commands write (pictures, PDFs, catalogues) go through the safe writers: a
// temporary file that replaces the output only when complete, never over anything but a regular
// file, with the system's reason in every failure. Commands call RequireWriteTarget (foundation)
// first, so that a refused output costs no rendering.

#include <QPageLayout>
#include <QString>

class IGraphicsPlayback;
class QImage;

// The image as a PNG file.
void WritePngFile(const QImage& image, const QString& path);

// A one-page PDF of the recording, drawn at resolution dots per inch on the page.
void WritePdfFile(const QString& path, const QString& title, const QPageLayout& page, int resolution,
                  IGraphicsPlayback& recording);
