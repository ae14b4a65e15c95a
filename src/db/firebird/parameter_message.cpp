// Builds a statement's input message from bound values, so no value enters the SQL text.
#include "db/firebird/parameter_message.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace db::firebird {

namespace {

constexpr unsigned kUtf8CharacterSet = 4;
constexpr unsigned kNullable = 1;  // added to a type: the field has a null indicator
constexpr std::size_t kLongestText = 32765;

bool isValidDate(const Date& date) {
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (date.year < 1 || date.year > 9999 || date.month < 1 || date.month > 12 || date.day < 1) {
        return false;
    }
    bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    int days = kDaysInMonth[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= days;
}

void describe(Firebird::IMetadataBuilder* builder, Firebird::ThrowStatusWrapper* status,
              unsigned index, const Value& value) {
    auto set = [&](unsigned type, unsigned length) {
        builder->setType(status, index, type + kNullable);
        builder->setLength(status, index, length);
    };
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (text->size() > kLongestText) {
            throw Error(fmt::format("O parâmetro {} tem {} bytes; o limite é {}.", index + 1,
                                    text->size(), kLongestText));
        }
        set(SQL_VARYING, static_cast<unsigned>(std::max<std::size_t>(text->size(), 1)));
        builder->setCharSet(status, index, kUtf8CharacterSet);
    } else if (std::holds_alternative<std::int64_t>(value)) {
        set(SQL_INT64, sizeof(ISC_INT64));
        builder->setScale(status, index, 0);
    } else if (std::holds_alternative<double>(value)) {
        set(SQL_DOUBLE, sizeof(double));
    } else if (const auto* date = std::get_if<Date>(&value)) {
        if (!isValidDate(*date)) {
            throw Error(fmt::format("O parâmetro {} tem uma data inválida ({:02}/{:02}/{:04}).",
                                    index + 1, date->day, date->month, date->year));
        }
        set(SQL_TYPE_DATE, sizeof(ISC_DATE));
    } else {
        // NULL: the engine takes it for any parameter type.
        set(SQL_VARYING, 1);
        builder->setCharSet(status, index, kUtf8CharacterSet);
    }
}

template <class T>
void store(unsigned char* field, const T& value) {
    std::memcpy(field, &value, sizeof value);
}

void write(unsigned char* field, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        store(field, static_cast<ISC_USHORT>(text->size()));
        std::memcpy(field + sizeof(ISC_USHORT), text->data(), text->size());
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        store(field, static_cast<ISC_INT64>(*integer));
    } else if (const auto* real = std::get_if<double>(&value)) {
        store(field, *real);
    } else if (const auto* date = std::get_if<Date>(&value)) {
        store(field, util()->encodeDate(static_cast<unsigned>(date->year),
                                        static_cast<unsigned>(date->month),
                                        static_cast<unsigned>(date->day)));
    }
}

}  // namespace

ParameterMessage::ParameterMessage(const std::vector<Value>& values) {
    if (values.empty()) {
        return;
    }
    ThrowingStatus status;
    auto count = static_cast<unsigned>(values.size());
    Ref<Firebird::IMetadataBuilder> builder(master()->getMetadataBuilder(status.get(), count));
    for (unsigned i = 0; i < count; ++i) {
        describe(builder.get(), status.get(), i, values[i]);
    }
    metadata_ = Ref<Firebird::IMessageMetadata>(builder->getMetadata(status.get()));
    buffer_.assign(metadata_->getMessageLength(status.get()), 0);
    for (unsigned i = 0; i < count; ++i) {
        bool isNull = std::holds_alternative<std::monostate>(values[i]);
        store(buffer_.data() + metadata_->getNullOffset(status.get(), i),
              static_cast<ISC_SHORT>(isNull ? -1 : 0));
        write(buffer_.data() + metadata_->getOffset(status.get(), i), values[i]);
    }
}

}  // namespace db::firebird
