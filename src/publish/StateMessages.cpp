// SPDX-License-Identifier: GPL-3.0-or-later
#include "StateMessages.h"

#include "meter/MachineText.h"
#include "meter/MeterSession.h"

namespace qx {

// Trailing slashes are stripped so that "qx736/" and "qx736" give the same topics. An empty
// prefix, or one made only of slashes, leaves the base as the serial's name alone, with no leading
// slash.
StateTopics::StateTopics(const QString &prefix, const QString &serial)
{
    QString p = prefix;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    m_base = (p.isEmpty() ? QString() : p + QLatin1Char('/')) + serialAsName(serial);
}

// The JSON is assembled as text. The serial and the time go through jsonString for quoting, while
// the sample number is written bare as a JSON number.
QByteArray statePayload(const QString &serial, quint64 sample, const LiveSample &live)
{
    const MachineRow row = liveRow(live);
    QString json = QStringLiteral("{\"serial\":%1,\"sample\":%2,\"time\":%3,\"unit\":\"°C\"")
                       .arg(jsonString(serial), QString::number(sample),
                            jsonString(isoTimeWithOffset(row.time, row.utcOffset, true)));
    // Channels are numbered from 1 in the keys. When celsiusField gives an empty text for a
    // channel, that channel becomes JSON null rather than an empty value.
    for (std::size_t ch = 0; ch < row.value.size(); ++ch) {
        const QString v = celsiusField(row.value[ch], row.mark[ch]);
        json += QStringLiteral(",\"T%1\":%2").arg(ch + 1).arg(v.isEmpty() ? QStringLiteral("null") : v);
    }
    // This second loop runs over the marks on its own, so every "Tn" key comes before every
    // "Tn_status" key. An empty mark text is written as null.
    for (std::size_t ch = 0; ch < row.mark.size(); ++ch) {
        const QString m = markText(row.mark[ch]);
        json += QStringLiteral(",\"T%1_status\":%2").arg(ch + 1).arg(m.isEmpty() ? QStringLiteral("null") : jsonString(m));
    }
    json += QLatin1Char('}');
    return json.toUtf8();
}

// The device block is built once and embedded in each channel's config, so all channels share one
// identifier and show up under one device. sw_version is only added when the firmware is known.
std::vector<RetainedMessage> discoveryMessages(const PublishedMeter &meter, const StateTopics &topics)
{
    const QString id = QStringLiteral("qx736_") + serialAsName(meter.serial);
    QString device = QStringLiteral("{\"identifiers\":[%1],\"name\":%2,\"model\":%3,\"serial_number\":%4")
                         .arg(jsonString(id), jsonString(meter.model + QLatin1Char(' ') + meter.serial), jsonString(meter.model),
                              jsonString(meter.serial));
    if (!meter.firmware.isEmpty())
        device += QStringLiteral(",\"sw_version\":") + jsonString(meter.firmware);
    device += QLatin1Char('}');
    std::vector<RetainedMessage> out;
    // Each config's value_template picks the matching "Tn" field out of the state JSON. The same
    // object name serves as unique_id, object_id and the topic's node.
    for (int ch = 1; ch <= 4; ++ch) {
        const QString object = QStringLiteral("%1_t%2").arg(id).arg(ch);
        const QString config = QStringLiteral("{\"name\":\"T%1\",\"unique_id\":%2,\"object_id\":%2,\"state_topic\":%3,"
                                              "\"value_template\":\"{{ value_json.T%1 }}\",\"unit_of_measurement\":\"°C\","
                                              "\"device_class\":\"temperature\",\"state_class\":\"measurement\","
                                              "\"suggested_display_precision\":1,\"availability_topic\":%4,\"device\":%5}")
                                   .arg(ch)
                                   .arg(jsonString(object), jsonString(topics.state()), jsonString(topics.availability()), device);
        out.push_back({QStringLiteral("homeassistant/sensor/%1/config").arg(object), config.toUtf8()});
    }
    return out;
}

} // namespace qx
