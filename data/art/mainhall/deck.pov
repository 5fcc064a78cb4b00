// Our main hall: the observation deck of a station, as POV-Ray renders it
// at build time (art/mainhall.sh). The scene is laid out in the 640x480
// picture's own units: x to the right, y up from the picture's bottom edge
// (picture row = 480 - y), z away from the viewer. The back wall stands at
// z = 0, where the camera maps the picture exactly, so the doors and panels
// on it cover the mask's regions to the pixel; what stands on the floor in
// front is seen in perspective and placed to fall inside its region.
//
// Open0 .. Open6 (0 closed to 1 open, given on the command line as
// Declare=OpenN=V) set how far each region's door or device is open:
// 0 the exit hatch, 1 barracks, 2 ready room, 3 tech room, 4 the options
// console, 5 the campaign map table, 6 the comms desk.
#version 3.7;
// Colours are written as they show on the screen.
global_settings { assumed_gamma 2.2 max_trace_level 5 }

// Or OpenDoor=N (Declare=OpenDoor=N) opens region N's door as far as the
// animation clock says, so that one run renders all of its steps.
#ifdef (OpenDoor)
    #switch (OpenDoor)
        #case (0) #declare Open0 = clock; #break
        #case (1) #declare Open1 = clock; #break
        #case (2) #declare Open2 = clock; #break
        #case (3) #declare Open3 = clock; #break
        #case (4) #declare Open4 = clock; #break
        #case (5) #declare Open5 = clock; #break
        #case (6) #declare Open6 = clock; #break
    #end
#end
#ifndef (Open0) #declare Open0 = 0; #end
#ifndef (Open1) #declare Open1 = 0; #end
#ifndef (Open2) #declare Open2 = 0; #end
#ifndef (Open3) #declare Open3 = 0; #end
#ifndef (Open4) #declare Open4 = 0; #end
#ifndef (Open5) #declare Open5 = 0; #end
#ifndef (Open6) #declare Open6 = 0; #end

#declare D = 700;
camera { location <320, 240, -D> direction <0, 0, D> right <640, 0, 0> up <0, 480, 0> }

#declare FloorY = 140;
// How far in front of the wall a floor point lies that shows at picture row R.
#macro FloorZ(R) (100 * D / (R - 240) - D) #end
// Where a point at depth Z must stand across to show at picture column C.
#macro AtX(C, Z) (320 + (C - 320) * (Z + D) / D) #end

// ------------------------------------------------------------ materials
#declare WallMetal = texture {
    pigment { rgb <0.20, 0.23, 0.28> }
    normal { bumps 0.06 scale 4 }
    finish { ambient 0.05 diffuse 0.8 specular 0.2 roughness 0.05 }
}
#declare DarkMetal = texture {
    pigment { rgb <0.08, 0.09, 0.11> }
    finish { ambient 0.03 diffuse 0.7 specular 0.3 roughness 0.03 }
}
#declare FrameMetal = texture {
    pigment { rgb <0.42, 0.47, 0.55> }
    finish { ambient 0.05 diffuse 0.7 specular 0.6 roughness 0.02 metallic }
}
#declare DoorMetal = texture {
    pigment { gradient y color_map { [0 rgb <0.22, 0.27, 0.36>] [0.5 rgb <0.28, 0.34, 0.44>] [1 rgb <0.22, 0.27, 0.36>] } scale 60 }
    normal { bumps 0.04 scale 2 }
    finish { ambient 0.05 diffuse 0.8 specular 0.5 roughness 0.03 }
}
#declare Hazard = texture {
    pigment { gradient x color_map { [0 rgb <0.75, 0.55, 0.08>] [0.5 rgb <0.75, 0.55, 0.08>] [0.5 rgb <0.06, 0.06, 0.06>] [1 rgb <0.06, 0.06, 0.06>] } rotate z * 45 scale 8 }
    finish { ambient 0.08 diffuse 0.8 }
}
#macro Glow(C) pigment { rgb C } finish { ambient 0 emission 1 diffuse 0 } #end

// ------------------------------------------------------------ lights
light_source { <320, 470, -200> color rgb <0.85, 0.9, 1.0> * 0.8
    spotlight point_at <320, 140, -100> radius 50 falloff 80 }
light_source { <60, 420, -300> color rgb <0.45, 0.55, 0.75> * 0.45 shadowless }
light_source { <620, 380, -300> color rgb <0.7, 0.6, 0.5> * 0.35 shadowless }
// The sun beyond the window, for the planet.
light_source { <2400, 1600, 2600> color rgb <1.0, 0.95, 0.85> * 1.2 }

// ------------------------------------------------------------ space outside
// Stars on a far screen, a planet and its thin ring.
plane { z, 4000
    texture {
        pigment { crackle form <1, 0, 0> color_map { [0 rgb 2] [0.05 rgb 0.9] [0.09 rgb 0] [1 rgb 0] } scale 70 }
        finish { ambient 0 emission 1 diffuse 0 }
    }
    texture {
        pigment { bozo turbulence 0.8 color_map { [0 rgbt <0.16, 0.06, 0.22, 0.75>] [0.35 rgbt <0.04, 0.06, 0.14, 0.85>] [0.5 rgbt 1] [1 rgbt 1] } scale <900, 300, 300> translate <200, 900, 0> }
        finish { ambient 0 emission 1 diffuse 0 }
    }
}
sphere { <1050, 1050, 3000> 420
    texture {
        pigment { bozo turbulence 0.6 color_map { [0 rgb <0.20, 0.32, 0.55>] [0.4 rgb <0.35, 0.50, 0.70>] [0.6 rgb <0.75, 0.80, 0.85>] [1 rgb <0.25, 0.40, 0.62>] } scale <260, 90, 260> }
        finish { ambient 0.01 diffuse 0.9 }
    }
}

// ------------------------------------------------------------ the wall
// The window across the top: x 150..490, rows 20..110.
#declare WinX0 = 150; #declare WinX1 = 490; #declare WinY0 = 370; #declare WinY1 = 460;
// The door openings (x0, x1, top row), cut through the wall.
#declare Doors = array[3][3] { {40, 130, 150}, {200, 310, 130}, {360, 450, 150} };
difference {
    box { <-200, FloorY, 0> <840, 700, 30> }
    box { <WinX0, WinY0, -1> <WinX1, WinY1, 31> }
    #for (I, 0, 2)
        box { <Doors[I][0] + 4, FloorY - 1, -2> <Doors[I][1] - 4, 476 - Doors[I][2], 31> }
    #end
    texture { WallMetal }
}
// Wall panels: shallow plates with dark seams between them.
#declare PX = 0;
#while (PX < 640)
    #declare PY = FloorY + 10;
    #while (PY < 480)
        #local Free = !(PX + 64 > WinX0 & PX < WinX1 & PY + 48 > WinY0 & PY < WinY1);
        #for (I, 0, 2)
            #if (PX + 64 > Doors[I][0] & PX < Doors[I][1] & PY < 480 - Doors[I][2])
                #local Free = false;
            #end
        #end
        #if (Free)
            box { <PX + 1.5, PY + 1.5, -1.2> <PX + 62.5, PY + 46.5, 0> texture { WallMetal } }
        #end
        #declare PY = PY + 48;
    #end
    #declare PX = PX + 64;
#end
// Skirting, and the ceiling beam above the window.
box { <-200, FloorY, -6> <840, FloorY + 10, 0> texture { DarkMetal } }
box { <-200, 466, -14> <840, 490, 0> texture { FrameMetal } }
// Window frame and its mullions.
difference {
    box { <WinX0 - 8, WinY0 - 8, -6> <WinX1 + 8, WinY1 + 6, 0> }
    box { <WinX0, WinY0, -7> <WinX1, WinY1, 1> }
    texture { FrameMetal }
}
box { <262, WinY0, -5> <265, WinY1, 2> texture { FrameMetal } }
box { <375, WinY0, -5> <378, WinY1, 2> texture { FrameMetal } }
// Pillars between the doors, with a light strip on each.
#macro Pillar(X)
    box { <X - 9, FloorY, -12> <X + 9, 466, 0> texture { FrameMetal } }
    box { <X - 2, FloorY + 40, -12.5> <X + 2, 420, -12> texture { Glow(<0.35, 0.6, 0.9>) } }
#end
Pillar(165) Pillar(335) Pillar(462) Pillar(625)
// Pipes along the wall under the beam.
cylinder { <-200, 455, -8> <840, 455, -8> 4 texture { DarkMetal } }
cylinder { <-200, 446, -6> <840, 446, -6> 2.5 texture { FrameMetal } }

// ------------------------------------------------------------ doors
// DoorOpening X0 X1 YTOP (picture rows: the door from its top row down to
// the floor line), LIT the colour of the room behind, OPEN 0..1.
#macro Door(X0, X1, Top, Lit, Open)
    #local Y1 = 480 - Top;
    #local W = X1 - X0;
    // The room behind: a lit corridor running away from the deck, its far
    // end brightest.
    #local Deep = 160;
    box { <X0 - 10, FloorY - 1, 30> <X1 + 10, FloorY, 30 + Deep>
        texture { pigment { gradient z color_map { [0 rgb Lit * 0.12] [1 rgb Lit * 0.4] } scale Deep translate z * 30 }
                  finish { ambient 0 emission 1 diffuse 0 } } }
    box { <X0 - 10, Y1 - 4, 30> <X1 + 10, Y1 + 4, 30 + Deep>
        texture { pigment { gradient z color_map { [0 rgb Lit * 0.08] [1 rgb Lit * 0.3] } scale Deep translate z * 30 }
                  finish { ambient 0 emission 1 diffuse 0 } } }
    #for (Side, 0, 1)
        #local SX = (Side = 0 ? X0 + 2 : X1 - 2);
        box { <SX - 2, FloorY, 30> <SX + 2, Y1, 30 + Deep>
            texture { pigment { gradient z color_map { [0 rgb Lit * 0.1] [0.85 rgb Lit * 0.3] [0.9 rgb Lit] [1 rgb Lit * 0.3] } scale 40 }
                      finish { ambient 0 emission 1 diffuse 0 } } }
    #end
    box { <X0 - 10, FloorY, 30 + Deep> <X1 + 10, Y1, 31 + Deep> texture { Glow(Lit) } }
    // The two leaves slide apart into the wall.
    #local Half = W / 2;
    #local Shift = Half * Open * 0.96;
    box { <X0 + 4 - Shift, FloorY, 1> <X0 + Half - Shift, Y1 - 4, 3> texture { DoorMetal } }
    box { <X0 + Half + Shift, FloorY, 1> <X1 - 4 + Shift, Y1 - 4, 3> texture { DoorMetal } }
    // Each leaf's window slit and stripe.
    box { <X0 + 10 - Shift, Y1 - 60, 0.7> <X0 + Half - 6 - Shift, Y1 - 52, 1> texture { Glow(Lit * 0.6) } }
    box { <X0 + Half + 6 + Shift, Y1 - 60, 0.7> <X1 - 10 + Shift, Y1 - 52, 1> texture { Glow(Lit * 0.6) } }
    box { <X0 + 10 - Shift, FloorY + 20, 0.7> <X0 + Half - 6 - Shift, FloorY + 26, 1> texture { Hazard } }
    box { <X0 + Half + 6 + Shift, FloorY + 20, 0.7> <X1 - 10 + Shift, FloorY + 26, 1> texture { Hazard } }
    // The frame hides the leaves' outer edges as they slide.
    difference {
        box { <X0 - 2, FloorY, -7> <X1 + 2, Y1 + 2, 0> }
        box { <X0 + 4, FloorY - 1, -8> <X1 - 4, Y1 - 4, 1> }
        texture { FrameMetal }
    }
    // Status light over the door: red shut, green open.
    box { <X0 + W / 2 - 10, Y1 - 2, -7.5> <X0 + W / 2 + 10, Y1 + 1, -7> texture { Glow(<0.9, 0.15, 0.1> * (1 - Open) + <0.2, 1.0, 0.3> * Open) } }
#end
Door(40, 130, 150, <0.75, 0.85, 1.0>, Open1)
Door(200, 310, 130, <1.0, 0.9, 0.65>, Open2)
Door(360, 450, 150, <0.7, 1.0, 0.85>, Open3)

// ------------------------------------------------------------ options console
// A wall screen over a shelf of keys (x 500..590, rows 200..320); opened,
// the screen wakes with lines of settings.
#declare CY1 = 480 - 200; #declare CY0 = 480 - 320;
box { <500, CY0, -6> <590, CY1, 0> texture { DarkMetal } }
box { <506, CY0 + 44, -6.5> <584, CY1 - 6, -6> texture { Glow(<0.05, 0.18, 0.28> + <0.10, 0.35, 0.5> * Open4) } }
#declare K = 0;
#while (K < 5)
    box { <512, CY1 - 20 - K * 14, -6.8> <512 + 40 + mod(K * 17, 25), CY1 - 15 - K * 14, -6.5> texture { Glow(<0.2, 0.6, 0.8> * (0.25 + 0.75 * Open4)) } }
    #declare K = K + 1;
#end
box { <498, CY0 + 14, -24> <592, CY0 + 38, 0> texture { FrameMetal } }
#declare K = 0;
#while (K < 6)
    box { <506 + K * 14, CY0 + 38, -20> <516 + K * 14, CY0 + 40, -10> texture { Glow(<0.9, 0.6, 0.2> * (0.3 + 0.7 * Open4)) } }
    #declare K = K + 1;
#end

// ------------------------------------------------------------ network terminal and skill dial
box { <470, 400, -4> <530, 440, 0> texture { FrameMetal } }
box { <474, 404, -4.5> <526, 436, -4> texture { Glow(<0.55, 0.5, 0.12>) } }
box { <478, 428, -4.8> <500, 431, -4.5> texture { Glow(<1, 0.95, 0.5>) } }
box { <478, 420, -4.8> <515, 423, -4.5> texture { Glow(<1, 0.95, 0.5>) } }
box { <478, 412, -4.8> <508, 415, -4.5> texture { Glow(<1, 0.95, 0.5>) } }
box { <560, 400, -4> <610, 440, 0> texture { DarkMetal } }
cylinder { <585, 420, -5> <585, 420, 0> 17 texture { FrameMetal } }
cylinder { <585, 420, -6> <585, 420, -5> 13 texture { Glow(<0.45, 0.42, 0.1>) } }
box { <-1.5, 0, -6.5> <1.5, 12, -6> rotate z * -45 translate <585, 420, 0> texture { Glow(<1, 0.9, 0.4>) } }

// ------------------------------------------------------------ the floor
#declare HZ0 = FloorZ(368); #declare HZ1 = FloorZ(420);
#declare HC = (AtX(530, HZ1) + AtX(600, HZ1)) / 2;
#declare HW = (AtX(600, HZ1) - AtX(530, HZ1)) / 2;
#declare HD = (HZ1 - HZ0) / 2;
#declare HZ = (HZ0 + HZ1) / 2;
difference {
    plane { y, FloorY }
    box { <HC - HW + 8, FloorY - 50, HZ - HD + 8> <HC + HW - 8, FloorY + 1, HZ + HD - 8> }
    texture {
        pigment { checker rgb <0.10, 0.11, 0.13> rgb <0.13, 0.14, 0.17> scale 40 }
        normal { bumps 0.1 scale 2 }
        finish { ambient 0.04 diffuse 0.8 specular 0.3 roughness 0.02 reflection 0.06 }
    }
    texture {
        pigment { gradient x color_map { [0 rgbt <0.03, 0.03, 0.04, 0>] [0.03 rgbt <0.03, 0.03, 0.04, 0>] [0.04 rgbt 1] [1 rgbt 1] } scale 40 }
    }
}
// A light strip where the floor meets the wall.
box { <-200, FloorY, -16> <840, FloorY + 1, -14> texture { Glow(<0.3, 0.5, 0.8>) } }

// ------------------------------------------------------------ exit hatch
// A lift hatch in the floor (columns 520..610, rows 360..430): hazard rim
// round two leaves that slide apart over the lift's orange light.
difference {
    box { <HC - HW, FloorY - 1, HZ - HD> <HC + HW, FloorY + 2, HZ + HD> }
    box { <HC - HW + 8, FloorY - 2, HZ - HD + 8> <HC + HW - 8, FloorY + 3, HZ + HD - 8> }
    texture { Hazard }
}
box { <HC - HW + 8, FloorY - 40, HZ - HD + 8> <HC + HW - 8, FloorY - 39, HZ + HD - 8> texture { Glow(<1.0, 0.55, 0.2>) } }
box { <HC - HW + 8, FloorY - 40, HZ - HD + 8> <HC + HW - 8, FloorY - 1, HZ + HD - 8>
    texture { pigment { gradient y color_map { [0 rgb <1.0, 0.6, 0.25>] [1 rgb <0.75, 0.38, 0.12>] } scale 40 translate y * (FloorY - 40) }
              finish { ambient 0 emission 1 diffuse 0 } }
    interior_texture { pigment { gradient y color_map { [0 rgb <1.0, 0.6, 0.25>] [1 rgb <0.75, 0.38, 0.12>] } scale 40 translate y * (FloorY - 40) }
              finish { ambient 0 emission 1 diffuse 0 } }
    clipped_by { plane { y, FloorY - 1 } } }
#declare HS = (HW - 8) * Open0 * 0.96;
box { <HC - HW + 8 - HS, FloorY + 0.5, HZ - HD + 8> <HC - HS, FloorY + 1.5, HZ + HD - 8> texture { DoorMetal } }
box { <HC + HS, FloorY + 0.5, HZ - HD + 8> <HC + HW - 8 + HS, FloorY + 1.5, HZ + HD - 8> texture { DoorMetal } }
// The hatch's lit sign on its far rim.
box { <HC - 16, FloorY + 2, HZ0 + 3> <HC + 16, FloorY + 10, HZ0 + 4> texture { Glow(<1.0, 0.4, 0.15>) } }

// ------------------------------------------------------------ campaign map table
// A round table (columns 150..300, rows 370..420); opened, its map rises
// over it as a glowing disc of routes.
#declare TZ = FloorZ(418);
#declare TX = AtX(225, TZ);
#declare TR = (AtX(292, TZ) - AtX(158, TZ)) / 2;
cylinder { <TX, FloorY, TZ> <TX, FloorY + 14, TZ> TR * 0.45 texture { DarkMetal } }
cylinder { <TX, FloorY + 14, TZ> <TX, FloorY + 20, TZ> TR texture { FrameMetal } }
cylinder { <TX, FloorY + 20, TZ> <TX, FloorY + 20.5, TZ> TR * 0.9 texture { Glow(<0.08, 0.25, 0.12> + <0.1, 0.4, 0.15> * Open5) } }
#if (Open5 > 0)
    disc { <TX, FloorY + 21 + 3 * Open5, TZ> y TR * 0.85
        texture { pigment { onion color_map { [0 rgbt <0.3, 1.0, 0.45, 0.2>] [0.08 rgbt <0.3, 1.0, 0.45, 0.2>] [0.12 rgbt 1] [1 rgbt 1] } scale 14 }
                  finish { ambient 0 emission 1.2 * Open5 diffuse 0 } }
    }
    sphere { <TX + TR * 0.3, FloorY + 23 + 3 * Open5, TZ + 10> 3 texture { Glow(<1, 0.8, 0.3> * Open5) } }
    sphere { <TX - TR * 0.4, FloorY + 23 + 3 * Open5, TZ - 6> 3 texture { Glow(<0.5, 0.9, 1> * Open5) } }
#end

// ------------------------------------------------------------ comms desk
// A desk with three screens (columns 330..440, rows 370..420); opened, the
// screens light with traffic.
#declare CZ = FloorZ(424);
#declare CX0 = AtX(336, CZ); #declare CX1 = AtX(434, CZ);
box { <CX0, FloorY, CZ - 10> <CX1, FloorY + 16, CZ + 10> texture { DarkMetal } }
box { <CX0 - 2, FloorY + 16, CZ - 12> <CX1 + 2, FloorY + 19, CZ + 12> texture { FrameMetal } }
// Its front panel's lights wake with it.
box { <CX0 + 4, FloorY + 4, CZ - 10.5> <CX1 - 4, FloorY + 12, CZ - 10> texture { Glow(<0.06, 0.04, 0.08> + <0.5, 0.3, 0.6> * Open6) } }
#declare K = 0;
#while (K < 3)
    #local SX = CX0 + 4 + K * (CX1 - CX0 - 8) / 3;
    #local SW = (CX1 - CX0 - 8) / 3 - 4;
    box { <SX, FloorY + 19, CZ + 6> <SX + SW, FloorY + 34, CZ + 8> texture { FrameMetal } }
    box { <SX + 1.5, FloorY + 20.5, CZ + 5.8> <SX + SW - 1.5, FloorY + 32.5, CZ + 6> texture { Glow(<0.22, 0.10, 0.28> + <0.6, 0.45, 0.7> * Open6) } }
    #declare K = K + 1;
#end
