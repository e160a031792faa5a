// Does what a visitor of a served ranking does, in Debian's Chromium: opens TOP.html, follows
// every character link and each character page's link back, and checks that every page is
// answered with status 200 and is the page it should be.
//
//   node follow-links.mjs --url http://127.0.0.1:PORT/TOP.html [--expect NAME]... [--unlinked NAME]...
//                         [--charset NAME] [--folder URL]
//   node follow-links.mjs --url http://127.0.0.1:PORT/TOP.html --screenshot FILE.png
//
// --expect names a character that the ranking must link to; --unlinked one whose row must show
// its name without a link (a name that cannot be a file name gets no page). Every other row must
// link to the page named exactly as its link text. --charset names the charset that the
// Content-Type header of every page must give. --folder is the address of the pages' folder
// without its final slash, which must be redirected to the folder and show the main page. Exits with 1 and one line per failed link when
// anything fails.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

// Plain argument reading: util.parseArgs is still experimental in Debian 12's Node.js 18.
const options = { expect: [], unlinked: [], browser: '/usr/bin/chromium' };
for (let index = 2; index < process.argv.length; index += 2) {
  const [flag, value] = [process.argv[index], process.argv[index + 1]];
  const name = flag.replace(/^--/, '');
  if (!['url', 'expect', 'unlinked', 'screenshot', 'browser', 'charset', 'folder'].includes(name) ||
      value === undefined) {
    console.error(`follow-links: cannot use the argument ${flag}`);
    process.exit(2);
  }
  if (name === 'expect' || name === 'unlinked') options[name].push(value);
  else options[name] = value;
}
if (!options.url) {
  console.error('follow-links: --url of the main page is required');
  process.exit(2);
}

const mainPageUrl = new URL(options.url);
const failures = [];
const fail = (message) => {
  failures.push(message);
  console.error(`FAIL: ${message}`);
};

// The profile lives in a fresh folder per run, so nothing of an earlier run is reused; the
// network flags keep Chromium from reaching out, which the closed network would refuse.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tallyhall-chromium-'));
const browser = await puppeteer.launch({
  executablePath: options.browser,
  headless: true,
  userDataDir: profile,
  args: [
    '--no-sandbox',
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--lang=en-US',
  ],
});

try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 760, deviceScaleFactor: 1 });
  // Every visit asks the server afresh, so each answer is the file itself (200), not a 304.
  await page.setCacheEnabled(false);
  // Only the pages themselves count; the favicon the browser asks for on its own does not.
  page.on('requestfailed', (request) => {
    if (!request.url().endsWith('/favicon.ico')) {
      fail(`${request.url()} was not answered: ${request.failure()?.errorText}`);
    }
  });

  if (options.screenshot) {
    // No picture of a page that failed, so the README keeps its old one.
    if (await openMainPage(page, 'the main page')) {
      await page.screenshot({ path: options.screenshot, fullPage: false });
    }
  } else {
    await visitEveryLink(page);
  }
} finally {
  await browser.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

if (failures.length > 0) {
  console.error(`${failures.length} failure(s).`);
  process.exit(1);
}

// The request's path as the server saw it, decoded the way a server decodes it (UTF-8).
function requestedName(url) {
  try {
    return decodeURIComponent(new URL(url).pathname.replace(/^.*\//, ''));
  } catch {
    return new URL(url).pathname;
  }
}

// Loads a page by the given action and checks the answer: status 200, the expected file name.
async function navigate(page, action, what, expectedName) {
  let response;
  try {
    [response] = await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), action()]);
  } catch (error) {
    fail(`${what}: the page did not load (${error.message})`);
    return false;
  }
  if (!response) {
    fail(`${what}: no answer from the server`);
    return false;
  }
  const url = response.url();
  if (response.status() !== 200) {
    fail(`${what}: ${url} answered ${response.status()} ${response.statusText()}`);
    return false;
  }
  if (requestedName(url) !== expectedName) {
    fail(`${what}: asked for "${requestedName(url)}" instead of "${expectedName}" (${url})`);
    return false;
  }
  const contentType = response.headers()['content-type'] ?? '';
  if (options.charset && !contentType.toLowerCase().includes(`charset=${options.charset}`)) {
    fail(`${what}: ${url} came as "${contentType}", not charset=${options.charset}`);
    return false;
  }
  return true;
}

// What the main page shows: its ranking table, headed by NAME, with one linked name per row.
async function readMainPage(page) {
  return page.evaluate(() => {
    const rows = [...document.querySelectorAll('table tr')];
    const header = rows.length > 0 ? rows[0].cells[0]?.textContent : undefined;
    const links = rows.slice(1).map((row) => {
      const anchor = row.cells[0]?.querySelector('a');
      return anchor ? { text: anchor.textContent, href: anchor.getAttribute('href') }
                    : { text: row.cells[0]?.textContent, href: null };
    });
    return { header, links };
  });
}

async function openMainPage(page, what) {
  if (!(await navigate(page, () => page.goto(mainPageUrl.href), what, 'TOP.html'))) {
    return null;
  }
  const main = await readMainPage(page);
  if (main.header !== 'NAME') {
    fail(`${what}: ${page.url()} shows no ranking table headed NAME`);
    return null;
  }
  return main;
}

// What a character page shows: the skill table ("Alchemy " and its value on a row) and the
// link back to the main page.
async function readCharacterPage(page) {
  return page.evaluate(() => {
    const skillRows = [...document.querySelectorAll('table tr')].filter(
      (row) => row.cells.length === 2 && /^[A-Za-z]+ $/.test(row.cells[0].textContent) &&
               /^-?[0-9]+([.,][0-9])?$/.test(row.cells[1].textContent));
    const backLinks = [...document.querySelectorAll('a')].filter(
      (anchor) => anchor.textContent === 'all top');
    return { skillRows: skillRows.length, backLinks: backLinks.length };
  });
}

// The folder's address without its slash: redirected to the folder, whose index is the main page.
async function enterByFolder(page) {
  const what = `opening ${options.folder}`;
  let response;
  try {
    response = await page.goto(options.folder);
  } catch (error) {
    fail(`${what}: the page did not load (${error.message})`);
    return;
  }
  const folder = new URL('./', mainPageUrl).href;
  const redirects = response ? response.request().redirectChain() : [];
  if (!response || response.status() !== 200) {
    fail(`${what}: answered ${response ? response.status() : 'nothing'}`);
  } else if (redirects.length === 0 || response.url() !== folder) {
    fail(`${what}: not redirected to ${folder} (ended at ${response.url()})`);
  } else if ((await readMainPage(page)).header !== 'NAME') {
    fail(`${what}: ${response.url()} shows no ranking table headed NAME`);
  }
}

async function visitEveryLink(page) {
  if (options.folder) await enterByFolder(page);
  const main = await openMainPage(page, 'opening TOP.html');
  if (!main) return;

  const names = main.links.filter((link) => link.href !== null).map((link) => link.text);
  main.links.forEach((link, index) => {
    const unlinked = options.unlinked.includes(link.text);
    if (link.href === null && !unlinked) {
      fail(`TOP.html: ranking row ${index + 1} ("${link.text}") has no link to a character page`);
    }
    if (link.href !== null && unlinked) {
      fail(`TOP.html: ranking row ${index + 1} links "${link.text}", which can have no page`);
    }
  });
  if (main.links.length === 0) fail('TOP.html: the ranking lists no character');
  for (const expected of options.expect) {
    if (!names.includes(expected)) fail(`TOP.html: no link for the character "${expected}"`);
  }
  for (const name of options.unlinked) {
    if (!main.links.some((link) => link.text === name)) {
      fail(`TOP.html: no row for the character "${name}"`);
    }
  }

  let followed = 0;
  // Which of the page's anchors each row holds.
  let anchorCount = -1;
  const anchorOfRow = main.links.map((link) => (link.href === null ? -1 : ++anchorCount));
  for (let index = 0; index < main.links.length; ++index) {
    const link = main.links[index];
    if (link.href === null) continue;
    const what = `link "${link.text}" (href "${link.href}") on TOP.html`;

    // Every step starts from the main page, as a visitor's click does.
    if (page.url() !== mainPageUrl.href) {
      if (!(await openMainPage(page, `reopening TOP.html before ${what}`))) continue;
    }
    const anchors = await page.$$('table tr td:first-child a');
    const anchor = anchors[anchorOfRow[index]];
    if (!anchor) {
      fail(`${what}: not found again on the reopened page`);
      continue;
    }
    if (!(await navigate(page, () => anchor.click(), what, `${link.text}.html`))) continue;

    const character = await readCharacterPage(page);
    if (character.skillRows === 0) {
      fail(`${what}: ${page.url()} shows no skill table`);
    }
    if (character.backLinks !== 1) {
      fail(`${what}: ${page.url()} has ${character.backLinks} links "all top" back`);
      continue;
    }

    const back = `link "all top" on the page of "${link.text}"`;
    const backLink = await page.evaluateHandle(() =>
      [...document.querySelectorAll('a')].find((anchor) => anchor.textContent === 'all top'));
    if (!(await navigate(page, () => backLink.click(), back, 'TOP.html'))) {
      continue;
    }
    const returned = await readMainPage(page);
    if (returned.header !== 'NAME' || returned.links.length !== main.links.length) {
      fail(`${back}: ${page.url()} is not the main page with its ranking table`);
      continue;
    }
    ++followed;
  }
  console.log(`Followed ${followed} of ${names.length} character links and their links back.`);
}
