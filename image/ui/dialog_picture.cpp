/*
 * Turns a path into a picture: its type comes from the file name, and an unknown type or a picture
 * that fails its validity check gives null.
 */
#include "image/ui/dialog_picture.h"

#include "image/picture_commands.h"
#include "platform/file_name.h"


std::unique_ptr<CPicture> ReadDialogPicture(const QString& path)
{
    const QByteArray name = FileNameBytes(path);
    const uint32_t type = PictureTypeFromName(std::string_view(name.constData(), size_t(name.size())));
    if (type == PICTURE_TYPE_UNKNOWN)
        return nullptr;
    auto picture = std::make_unique<CPicture>(name.constData(), type);
    if (!picture->IsValid())
        return nullptr;
    return picture;
}
