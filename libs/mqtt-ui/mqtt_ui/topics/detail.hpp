// The topic detail pane of the topics page's inspector: the topic line and its Packets pill, the
// retained-command and dead-device banners, the fact rows, then the payload, chart and publish
// sections. It changes nothing while it draws: clicks become actions on `page.actions`.
#pragma once

#include <mqtt_ui/topic_maps/loaded.hpp>
#include <mqtt_ui/views/page_context.hpp>

#include <mqtt_engine/conn_state.hpp>

#include <tessel_ui/ui.hpp>

#include <span>

namespace mqtt_ui::topics {

void topic_detail(tessel_ui::Ui& ui, const views::PageContext& page, views::TopicsViewState& state, const mqtt_engine::ConnState& session,
                  const mqtt_engine::TopicEntry& topic, std::span<const topic_maps::TopicMap> maps);

}  // namespace mqtt_ui::topics
