#!/usr/bin/env python3
"""Makes the messages of tests/mail/data/multipart_store that go through the receive store's
multipart writer: a related HTML message with inline images, a nested multipart, a message with an
embedded message/rfc822 part, a multipart/digest and a single named part. Built with Python's email
package; lines end in CR LF; not yet in transfer form (the tests dot-stuff them). Run once; the
output is committed as data.
"""
from email.message import EmailMessage
from email.mime.application import MIMEApplication
from email.mime.image import MIMEImage
from email.mime.message import MIMEMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

from gen_attachment_messages import as_bytes, write


def pseudo_random(n, seed):
    out = bytearray()
    state = seed
    for _ in range(n):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out.append(state >> 24)
    return bytes(out)


def main():
    png = b"\x89PNG\r\n\x1a\n" + pseudo_random(3000, 1) + b"\r\n.\r\n" + pseudo_random(500, 2)
    gif = b"GIF89a" + pseudo_random(1200, 3)
    pdf = b"%PDF-1.4\n" + pseudo_random(5000, 4) + b"\n.\n%%EOF\n"
    write("inline-image.png", png)
    write("inline-image.gif", gif)
    write("report.pdf", pdf)

    # A related HTML message: the HTML refers to its images by Content-ID, and carries a base tag.
    related = MIMEMultipart("related")
    related["From"] = "sender@example.com"
    related["To"] = "user@example.jp"
    related["Subject"] = "related"
    alternative = MIMEMultipart("alternative")
    alternative.attach(MIMEText("Plain version.\n", "plain", "us-ascii"))
    alternative.attach(MIMEText('<html><head><base href="http://example.com/"></head><body>'
                                '<img src="cid:logo@example.com"><img src="CID:photo@example.com">'
                                '</body></html>\n', "html", "us-ascii"))
    related.attach(alternative)
    image = MIMEImage(png, "png")
    image.add_header("Content-ID", "<logo@example.com>")
    image.add_header("Content-Disposition", "inline", filename="logo.png")
    related.attach(image)
    image = MIMEImage(gif, "gif")
    image.add_header("Content-ID", "<photo@example.com>")
    related.attach(image)
    write("related.eml", as_bytes(related))

    # A nested multipart: mixed { alternative { plain, html }, pdf }.
    nested = MIMEMultipart("mixed")
    nested["From"] = "sender@example.com"
    nested["Subject"] = "nested"
    alternative = MIMEMultipart("alternative")
    alternative.attach(MIMEText("Nested plain text.\n", "plain", "us-ascii"))
    alternative.attach(MIMEText("<p>Nested html</p>\n", "html", "us-ascii"))
    nested.attach(alternative)
    attachment = MIMEApplication(pdf, "pdf")
    attachment.add_header("Content-Disposition", "attachment", filename="report.pdf")
    nested.attach(attachment)
    write("nested.eml", as_bytes(nested))

    # An embedded message with an attachment of its own.
    inner = MIMEMultipart("mixed")
    inner["From"] = "original@example.org"
    inner["Subject"] = "original"
    inner.attach(MIMEText("Inner body.\n", "plain", "us-ascii"))
    attachment = MIMEApplication(pdf, "pdf")
    attachment.add_header("Content-Disposition", "attachment", filename="report.pdf")
    inner.attach(attachment)
    outer = MIMEMultipart("mixed")
    outer["From"] = "forwarder@example.com"
    outer["Subject"] = "forwarded"
    outer.attach(MIMEText("See the message below.\n", "plain", "us-ascii"))
    outer.attach(MIMEMessage(inner))
    write("rfc822.eml", as_bytes(outer))

    # A digest of two messages (parts without a header of their own).
    digest = MIMEMultipart("digest")
    digest["From"] = "list@example.com"
    digest["Subject"] = "digest"
    for n in (1, 2):
        m = EmailMessage()
        m["From"] = "member%d@example.com" % n
        m["Subject"] = "item %d" % n
        m.set_content("Item %d text.\n" % n)
        digest.attach(MIMEMessage(m))
    write("digest.eml", as_bytes(digest))

    # A message that is one named file.
    single = MIMEApplication(pdf, "pdf")
    single["From"] = "sender@example.com"
    single["Subject"] = "just a file"
    single.add_header("Content-Disposition", "attachment", filename="report.pdf")
    write("named-single.eml", as_bytes(single))


if __name__ == "__main__":
    main()
