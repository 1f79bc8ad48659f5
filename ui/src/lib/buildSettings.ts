// Values of the build settings that the page needs, handed over by the page build.
declare const __PALVANE_MAKER_WEB_HOST__: string;

export const installDocsUrl = `${__PALVANE_MAKER_WEB_HOST__}/docs/install`;
