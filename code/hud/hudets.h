/*
 * The player's energy gauge (13): the three energy-transfer levels of the
 * player's ship as bars, with the letters of the systems it has. The gauge
 * only reads the ship's levels (ship/ets.h steps them).
 */
#ifndef HUD_HUDETS_H
#define HUD_HUDETS_H

// Level start (once per run: loads "energy1" and picks the letters by
// language), page-in and drawing of the energy gauge (13).
void ets_gauge_init();
void ets_gauge_page_in();
void ets_gauge_draw();
#endif
