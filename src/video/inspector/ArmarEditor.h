#pragma once

class VistaVideo;

// Puts the side panel, the canvas over the video and the timeline into an editor window.
void armarEditor(VistaVideo& vista);
