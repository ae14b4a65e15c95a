// Turns a Firebird cursor's output messages into cells: CHAR width, text BLOBs, scale.
#include "db/firebird/row_reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cstring>

namespace db::firebird {

namespace {

constexpr unsigned kUnicodeFssCharacterSet = 3;
constexpr unsigned kUtf8CharacterSet = 4;

template <class T>
T load(const unsigned char* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

unsigned bytesPerCharacter(unsigned characterSet) {
    if (characterSet == kUtf8CharacterSet) {
        return 4;
    }
    return characterSet == kUnicodeFssCharacterSet ? 3 : 1;
}

// A CHAR(n) of a multi-byte set arrives padded to n * bytes-per-character; what was stored
// is its first n characters.
std::string fixedText(const unsigned char* field, unsigned length, unsigned characterSet) {
    std::string text(reinterpret_cast<const char*>(field), length);
    unsigned width = length / bytesPerCharacter(characterSet);
    if (width == length) {
        return text;
    }
    unsigned characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > width) {
            text.resize(i);
            break;
        }
    }
    return text;
}

// FLOAT holds about 7 digits; widening its bits to double would turn 0.65 into
// 0.649999976158142 and put rounding faults into money. Take the shortest decimal that reads
// back as the same float instead.
double widenFloat(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double widened = value;
    if (error == std::errc()) {
        std::from_chars(buffer, end, widened);
    }
    return widened;
}

TimeOfDay decodeTime(ISC_TIME time) {
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;
    util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    return {static_cast<int>(hours), static_cast<int>(minutes), static_cast<int>(seconds)};
}

Date decodeDate(ISC_DATE date) {
    unsigned year = 0, month = 0, day = 0;
    util()->decodeDate(date, &year, &month, &day);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace

RowReader::RowReader(Firebird::IMessageMetadata* metadata, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction)
    : attachment_(attachment), transaction_(transaction) {
    ThrowingStatus status;
    unsigned count = metadata->getCount(status.get());
    for (unsigned i = 0; i < count; ++i) {
        Column column;
        column.type = metadata->getType(status.get(), i) & ~1u;
        column.length = metadata->getLength(status.get(), i);
        column.scale = metadata->getScale(status.get(), i);
        column.characterSet = metadata->getCharSet(status.get(), i);
        column.offset = metadata->getOffset(status.get(), i);
        column.nullOffset = metadata->getNullOffset(status.get(), i);
        columns_.push_back(column);
        names_.emplace_back(metadata->getAlias(status.get(), i));
    }
    messageLength_ = metadata->getMessageLength(status.get());
}

std::vector<Cell> RowReader::read(const unsigned char* message) const {
    std::vector<Cell> cells;
    cells.reserve(columns_.size());
    for (const Column& column : columns_) {
        bool isNull = load<ISC_SHORT>(message + column.nullOffset) != 0;
        cells.push_back(isNull ? Cell() : readValue(column, message + column.offset));
    }
    return cells;
}

Cell RowReader::readValue(const Column& column, const unsigned char* field) const {
    switch (column.type) {
        case SQL_TEXT:
            return fixedText(field, column.length, column.characterSet);
        case SQL_VARYING:
            return std::string(reinterpret_cast<const char*>(field + sizeof(ISC_USHORT)),
                               load<ISC_USHORT>(field));
        case SQL_SHORT:
            return ScaledInteger{load<ISC_SHORT>(field), -column.scale};
        case SQL_LONG:
            return ScaledInteger{load<ISC_LONG>(field), -column.scale};
        case SQL_INT64:
            return ScaledInteger{load<ISC_INT64>(field), -column.scale};
        case SQL_FLOAT:
            return widenFloat(load<float>(field));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(field);
        case SQL_TYPE_DATE:
            return decodeDate(load<ISC_DATE>(field));
        case SQL_TYPE_TIME:
            return decodeTime(load<ISC_TIME>(field));
        case SQL_TIMESTAMP: {
            auto stamp = load<ISC_TIMESTAMP>(field);
            return Timestamp{decodeDate(stamp.timestamp_date), decodeTime(stamp.timestamp_time)};
        }
        case SQL_BOOLEAN:
            return load<FB_BOOLEAN>(field) != FB_FALSE;
        case SQL_BLOB:
            return readBlob(field);
        default:
            throw Error(fmt::format("Tipo de coluna Firebird {} não suportado.", column.type));
    }
}

std::string RowReader::readBlob(const unsigned char* field) const {
    ThrowingStatus status;
    auto id = load<ISC_QUAD>(field);
    Ref<Firebird::IBlob> blob(attachment_->openBlob(status.get(), transaction_, &id, 0, nullptr));
    std::string content;
    char segment[16384];
    for (;;) {
        unsigned length = 0;
        int result = blob->getSegment(status.get(), sizeof segment, segment, &length);
        if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT) {
            break;
        }
        content.append(segment, length);
    }
    blob->close(status.get());  // releases the interface on success
    blob.releaseOwnership();
    return content;
}

}  // namespace db::firebird
