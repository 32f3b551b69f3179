/*
 * Holds two level gauges, the left level on the first and the right on the second, and places them
 * through MeterPanelLayout at each resize.
 */
#include "mainwindow/visuals/MeterPanel.h"

#include "mainwindow/display/SkinLevelGauge.h"
#include "mainwindow/visuals/VisualSlotRules.h"

MeterPanel::MeterPanel(QWidget* parent) : SkinPanel(QStringLiteral("MeterPanel"), parent) {
    meters_ = {new SkinLevelGauge(QStringLiteral("Meter1"), this), new SkinLevelGauge(QStringLiteral("Meter2"), this)};
    // Mouse events pass through the gauges, so clicks on them land on the panel.
    for (SkinLevelGauge* meter : meters_)
        meter->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MeterPanel::SetLevels(int left, int right) {
    meters_[0]->SetValue(left);
    meters_[1]->SetValue(right);
}

void MeterPanel::resizeEvent(QResizeEvent* event) {
    SkinPanel::resizeEvent(event);
    const MeterPlaces places = MeterPanelLayout(width(), height());
    meters_[0]->setGeometry(places.meter1);
    meters_[1]->setGeometry(places.meter2);
}
